#include "window/MyForm.h"

#include "toolkit/io/StreamReader.h"

#include <QStringList>

void MyForm::suchSchreibFunktion(int cBoxNummer) {
    _assembly = toolkit::Assembly::GetExecutingAssembly();

    QString name = "";
    switch (getDatenbankNummer()) {
    case Datenbank::Mann:
        name = DatenbankName1;
        break;
    case Datenbank::Frau:
        name = DatenbankName2;
        break;
    case Datenbank::Kind:
        name = DatenbankName3;
        break;
    }

    // Fails for a name under which nothing is embedded, before any list changes.
    toolkit::StreamReader reader(_assembly->GetManifestResourceStream(name));
    // In the order of the list numbers; a number outside them fills no list.
    toolkit::ComboBox* const lists[] = {cBoxObjektwahl.get(), cBoxBekannteMasseinheit.get(),
                                        cBoxGesuchteMasseinheit.get(), cBoxBekannteGroesse.get(),
                                        cBoxGesuchteGroesse.get()};
    toolkit::ComboBox* const list = cBoxNummer >= Liste::Objektwahl && cBoxNummer <= Liste::GesuchteGroesse
                                        ? lists[cBoxNummer - Liste::Objektwahl]
                                        : nullptr;
    const QString marker = "*" + QString::number(getSuchwortNr()) + "*";

    // The reader goes from marker to marker; only the entries that go into the list are copied, and a
    // section's entries join the list together.
    while (reader.skipPastLine(marker)) {
        QStringList entries;
        // Data that ends inside a section ends the section too; the missing "Ende" adds nothing.
        for (QStringView entry = reader.readLineView(); !entry.isNull() && entry != u"Ende";
             entry = reader.readLineView()) {
            if (list)
                entries << entry.toString();
        }
        if (list)
            list->Items.AddRange(entries);
    }
    reader.Close();
}
