#include "support/Wizard.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/io/Resources.h"

#include <QFile>
#include <QTest>

using namespace toolkit;

namespace {

// Copies the entries in list order, duplicates included, so that one comparison checks content,
// order and count together.
QStringList items(ComboBox& list) {
    QStringList result;
    for (int i = 0; i < list.Items.Count(); ++i)
        result << list.Items[i];
    return result;
}

// A small men's database, made to show what the shipped data cannot.
const QByteArray fixture = "\xEF\xBB\xBF*1*\r\n"
                           "Eins\r\n"
                           "*2*\r\n"
                           "Zwei im Ersten\r\n"
                           "Ende\r\n"
                           "\r\n"
                           "*01*\r\n"
                           "Null-Eins\r\n"
                           "Ende\r\n"
                           " *1*\r\n"
                           "Blank davor\r\n"
                           "Ende\r\n"
                           "*1* \r\n"
                           "Blank danach\r\n"
                           "Ende\r\n"
                           "* 1*\r\n"
                           "Blank darin\r\n"
                           "Ende\r\n"
                           "*2*\r\n"
                           "Zwei\r\n"
                           "Ende\r\n"
                           "*3*\r\n"
                           "Drei, ohne Ende";

// Reads the resource's raw bytes, past the section reader. A resource that does not open gives an
// empty array, which then fails the caller's size check.
QByteArray shipped(const char* name) {
    QFile file(QString(":/manifest/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SectionReaderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and each table row, even when a check has failed. Without
    // it the replaced men's file would still be in force for the tests that expect the shipped
    // one.
    void cleanup() { Assembly::replaceForTesting({}); }

    void theReaderAppendsOneSection_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("listNumber");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("key 1: only the exact marker matches")
            << fixture << 1 << Liste::Objektwahl << QStringList {"Eins", "*2*", "Zwei im Ersten"};
        QTest::newRow("a marker among another section's entries matches, and so does a second one")
            << fixture << 2 << Liste::Objektwahl << QStringList {"Zwei im Ersten", "Zwei"};
        QTest::newRow("data ends inside the section")
            << fixture << 3 << Liste::Objektwahl << QStringList {"Drei, ohne Ende"};
        QTest::newRow("key 0 matches nothing") << fixture << 0 << Liste::Objektwahl << QStringList {};
        QTest::newRow("key 6 matches nothing") << fixture << 6 << Liste::Objektwahl << QStringList {};
        QTest::newRow("key 99 matches nothing") << fixture << 99 << Liste::Objektwahl << QStringList {};
        QTest::newRow("key -1 matches nothing") << fixture << -1 << Liste::Objektwahl << QStringList {};
        QTest::newRow("list number 0 adds nowhere") << fixture << 1 << 0 << QStringList {};
        QTest::newRow("list number 6 adds nowhere") << fixture << 1 << 6 << QStringList {};
        QTest::newRow("LF-only data reads the same") << QByteArray("\xEF\xBB\xBF*1*\nA\nB\nEnde\n") << 1
                                                     << Liste::Objektwahl << QStringList {"A", "B"};
        QTest::newRow("marker on the first line after the mark")
            << QByteArray("\xEF\xBB\xBF*5*\r\nF\r\nEnde\r\n") << 5 << Liste::Objektwahl << QStringList {"F"};
        QTest::newRow("Ende is matched exactly") << QByteArray("*1*\r\nende\r\nEnde \r\nEnde\r\n") << 1
                                                 << Liste::Objektwahl << QStringList {"ende", "Ende "};
    }

    void theReaderAppendsOneSection() {
        QFETCH(QByteArray, data);
        QFETCH(int, key);
        QFETCH(int, listNumber);
        QFETCH(QStringList, expected);
        Assembly::replaceForTesting({{"Mann_Daten.txt", data}});
        Window w;
        w.p.cBoxObjektwahl.Items.Add("schon da");
        w.form.setDatenbankNummer(Datenbank::Mann);
        w.form.setSuchwortNr(key);
        w.form.suchSchreibFunktion(listNumber);
        QCOMPARE(items(w.p.cBoxObjektwahl),
                 QStringList {"schon da"} + (listNumber == Liste::Objektwahl ? expected : QStringList {}));
        for (ComboBox* other : {&w.p.cBoxBekannteMasseinheit, &w.p.cBoxGesuchteMasseinheit,
                                &w.p.cBoxBekannteGroesse, &w.p.cBoxGesuchteGroesse})
            QCOMPARE(other->Items.Count(), 0);
        QCOMPARE(w.p.cBoxObjektwahl.SelectedIndex(), -1);
    }

    // All five calls share one window and one section of six entries, so the lists fill up one
    // after another. After the second call the first two hold 6 entries each and the other three
    // still 0; a call that hit a wrong list, or one list twice, would break that pattern.
    void eachListNumberFillsItsList() {
        Window w;
        const std::pair<int, ComboBox*> lists[] = {{Liste::Objektwahl, &w.p.cBoxObjektwahl},
                                                   {Liste::BekannteMasseinheit, &w.p.cBoxBekannteMasseinheit},
                                                   {Liste::GesuchteMasseinheit, &w.p.cBoxGesuchteMasseinheit},
                                                   {Liste::BekannteGroesse, &w.p.cBoxBekannteGroesse},
                                                   {Liste::GesuchteGroesse, &w.p.cBoxGesuchteGroesse}};
        w.form.setDatenbankNummer(Datenbank::Mann);
        w.form.setSuchwortNr(Suchwort::Masseinheiten(4));
        for (std::size_t filled = 0; filled < std::size(lists); ++filled) {
            w.form.suchSchreibFunktion(lists[filled].first);
            for (std::size_t other = 0; other < std::size(lists); ++other)
                QCOMPARE(lists[other].second->Items.Count(), other <= filled ? 6 : 0);
        }
    }

    // The five entries appear twice in a row, ten in all. A caller that wants a fresh list has to
    // empty it first.
    void twoCallsAppendTwice() {
        Window w;
        w.form.setDatenbankNummer(Datenbank::Mann);
        w.form.setSuchwortNr(Suchwort::Objekte(1));
        w.form.suchSchreibFunktion(Liste::Objektwahl);
        w.form.suchSchreibFunktion(Liste::Objektwahl);
        QCOMPARE(items(w.p.cBoxObjektwahl),
                 QStringList({"Allgemein", "Hemd/T-Shirt", "Hosen (Norm)", "Guertel", "Schuhe", "Allgemein",
                              "Hemd/T-Shirt", "Hosen (Norm)", "Guertel", "Schuhe"}));
    }

    void anUnknownDatabaseFailsBeforeAnyListChanges_data() {
        QTest::addColumn<int>("database");
        QTest::newRow("none") << Datenbank::Keine;
        QTest::newRow("the information text's number") << Datenbank::Information;
        QTest::newRow("never used") << 4;
    }

    // The key and list number are valid, so the database number alone causes the exception. The
    // count afterwards shows that it came before the first entry was added.
    void anUnknownDatabaseFailsBeforeAnyListChanges() {
        QFETCH(int, database);
        Window w;
        w.form.setDatenbankNummer(database);
        w.form.setSuchwortNr(Suchwort::Objekte(1));
        QVERIFY_THROWS_EXCEPTION(ArgumentNullException, w.form.suchSchreibFunktion(Liste::Objektwahl));
        QCOMPARE(w.p.cBoxObjektwahl.Items.Count(), 0);
    }

    void theShippedFilesHaveTheirExactSize_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("lines");
        QTest::newRow("men") << QByteArray("Mann_Daten.txt") << 2456 << 409;
        QTest::newRow("women") << QByteArray("Frau_Daten.txt") << 2125 << 369;
        QTest::newRow("children") << QByteArray("Kind_Daten.txt") << 1055 << 167;
    }

    // The three counts agree only if each line ends in CR LF. A lone LF, for example, would raise
    // the count of '\n' above that of "\r\n". The size and the mark at the start catch a file that
    // was re-encoded or converted on its way into the resources.
    void theShippedFilesHaveTheirExactSize() {
        QFETCH(QByteArray, name);
        QFETCH(int, bytes);
        QFETCH(int, lines);
        const QByteArray data = shipped(name.constData());
        QCOMPARE(data.size(), bytes);
        QVERIFY(data.startsWith("\xEF\xBB\xBF"));
        QVERIFY(data.endsWith("\r\n"));
        QCOMPARE(int(data.count("\r\n")), lines);
        QCOMPARE(int(data.count('\n')), lines);
        QCOMPARE(int(data.count('\r')), lines);
    }

    void theShippedSectionsHoldTheirEntries_data() {
        QTest::addColumn<int>("database");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("men, objects in German")
            << Datenbank::Mann << 1
            << QStringList {"Allgemein", "Hemd/T-Shirt", "Hosen (Norm)", "Guertel", "Schuhe"};
        QTest::newRow("men, objects in Russian, shoes with a Latin O")
            << Datenbank::Mann << 3
            << QStringList {"Общие размеры", "Рубашки/футболки", "Брюки (стандарт)", "Ремни",
                            QString("O") + QString::fromUtf8("бувь")};
        QTest::newRow("men, objects in Spanish")
            << Datenbank::Mann << 4
            << QStringList {"En genral", "Camisa /Camiseta", "Pantalones (estándar)", "Cinturones",
                            "Zapatos"};
        QTest::newRow("men, shoe measures")
            << Datenbank::Mann << 50 << QStringList {"US", "UK", "EU", "Russia", "Inch", "cm"};
        QTest::newRow("men, shoes EU")
            << Datenbank::Mann << 502
            << QStringList {"38.5", "39", "40", "40.5", "41", "42", "42.5", "43", "44",
                            "44.5", "45", "46", "46.5", "47", "48", "49",   "50"};
        QTest::newRow("men, shoes cm with gaps")
            << Datenbank::Mann << 505
            << QStringList {"24.1", "24.4", "24.8", "25.4",  "25.7", "26",    "26.7", "27", "27.3",
                            "27.9", "28.3", "28.6", "( - )", "29.4", "( - )", "30.2", "31"};
        QTest::newRow("men, shirts US/UK starts with 14 twice")
            << Datenbank::Mann << 200 << QStringList {"14", "14",   "14.5", "15",   "15.5", "16",   "16.5",
                                                      "17", "17.5", "18",   "18.5", "19",   "19.5", "20"};
        QTest::newRow("men, trousers cm") << Datenbank::Mann << 303
                                          << QStringList {"( - )",
                                                          "74-77 / 100-103",
                                                          "78-81 / 102-104",
                                                          "82-85 / 103-106",
                                                          "86-89 / 105-108",
                                                          "90-94 / 107-109",
                                                          "95-99 / 108-110",
                                                          "100-104 / 109-112",
                                                          "105-109 / 111-114",
                                                          "110-114 / 112-115",
                                                          "115-119 / 114-116"};
        QTest::newRow("women, objects in Spanish")
            << Datenbank::Frau << 4
            << QStringList {"En general", "Pantalones (estándar)", "Cinturones", "Zapatos"};
        QTest::newRow("women, Russia sizes end in 24 26 28")
            << Datenbank::Frau << 103
            << QStringList {"40", "42", "44", "46", "48", "50", "52", "54", "56", "24", "26", "28"};
        QTest::newRow("women, trousers cm")
            << Datenbank::Frau << 204
            << QStringList {"80-84 / 103",   "85-89 / 104",   "90-94 / 105",   "95-97 / 106",
                            "98-101 / 107",  "102-104 / 108", "105-108 / 109", "109-112 / 110",
                            "113-116 / 111", "135-141 / 115", "117-122 / 112", "123-128 / 113"};
        QTest::newRow("women, shoes UK has twelve")
            << Datenbank::Frau << 401
            << QStringList {"2.5", "3", "3.5", "4", "4.5", "5", "5.5", "6", "6.5", "7", "7.5", "8"};
        QTest::newRow("women, shoes inch")
            << Datenbank::Frau << 404
            << QStringList {"9",     "9 1/8", "9 1/4",  "9 3/8",  "9 1/2",  "9 5/8", "9 3/4",
                            "9 7/8", "10",    "10 1/8", "10 1/4", "10 3/8", "10 1/2"};
        QTest::newRow("women, shoes CM with 26.0")
            << Datenbank::Frau << 405 << QStringList {"22.8", "23.1", "23.5", "23.8", "24.1", "24.5", "24.8",
                                                      "25.1", "25.4", "25.7", "26.0", "26.7", "27.6"};
        QTest::newRow("children, objects in Turkish")
            << Datenbank::Kind << 5 << QStringList {"Genellikle", "Ayakkabi"};
        QTest::newRow("children, EU (CM)")
            << Datenbank::Kind << 101
            << QStringList {"bis 50",     "51-56",      "57-62",      "63-68",      "69-74",
                            "75-80",      "81-86 cm",   "87-92 cm",   "93-98 cm",   "99-104 cm",
                            "105-110 cm", "111-116 cm", "117-122 cm", "123-128 cm", "129-134 cm",
                            "135-140 cm", "141-146 cm", "147-152 cm", "153-158 cm", "159-164 cm",
                            "165-170 cm", "171-176 cm"};
        QTest::newRow("children, shoes EU")
            << Datenbank::Kind << 202
            << QStringList {"16", "17", "18", "19", "20", "22", "23", "24", "25", "27", "28", "30"};
    }

    void theShippedSectionsHoldTheirEntries() {
        QFETCH(int, database);
        QFETCH(int, key);
        QFETCH(QStringList, entries);
        Window w;
        w.form.setDatenbankNummer(database);
        w.form.setSuchwortNr(key);
        w.form.suchSchreibFunktion(Liste::BekannteGroesse);
        QCOMPARE(items(w.p.cBoxBekannteGroesse), entries);
    }

    void everyObjectsSizeSectionsAlignByRow() {
        // Each object's size sections hold the same number of rows, but for the women's shoes in UK.
        const struct {
            // The position in measures is the object's number from 0, and the value is how many
            // size sections it has. The men's last object, number 4, has six.
            int database;
            QList<int> measures;
        } groups[] = {
            {Datenbank::Mann, {3, 3, 4, 3, 6}}, {Datenbank::Frau, {5, 5, 3, 6}}, {Datenbank::Kind, {3, 3}}};
        for (const auto& group : groups) {
            for (int object = 0; object < group.measures.size(); ++object) {
                QList<int> rows;
                for (int measure = 0; measure < group.measures[object]; ++measure) {
                    // A new window for each section, since a reused list would add up the rows of
                    // all sections read so far.
                    Window w;
                    w.form.setDatenbankNummer(group.database);
                    w.form.setSuchwortNr(Suchwort::Groessen(object, measure));
                    w.form.suchSchreibFunktion(Liste::BekannteGroesse);
                    rows << w.p.cBoxBekannteGroesse.Items.Count();
                }
                // Shoes are the women's fourth object, hence number 3, and UK is measure 1. With
                // 13 rows in measure 0, 12 are expected there.
                const bool womensShoes = group.database == Datenbank::Frau && object == 3;
                for (int measure = 0; measure < rows.size(); ++measure)
                    QCOMPARE(rows[measure], womensShoes && measure == 1 ? rows[0] - 1 : rows[0]);
                // Sections that were all empty would also have equal counts, so at least one row
                // is required.
                QVERIFY(rows[0] > 0);
            }
        }
    }
};

QTEST_MAIN(SectionReaderTest)
#include "tst_section_reader.moc"
