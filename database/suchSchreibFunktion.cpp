#include "window/MyForm.h"

#include "toolkit/StreamReader.h"

#include <QStringList>

void MyForm::suchSchreibFunktion(int cBoxNummer) {
    _assembly = toolkit::Assembly::GetExecutingAssembly();

    QString name = "";
    switch (getDatenbankNummer()) {
    case 1:
        name = DatenbankName1;
        break;
    case 2:
        name = DatenbankName2;
        break;
    case 3:
        name = DatenbankName3;
        break;
    }

    // Fails for a name under which nothing is embedded, before any list changes.
    toolkit::StreamReader reader(_assembly->GetManifestResourceStream(name));
    toolkit::ComboBox* const lists[] = {cBoxObjektwahl.get(), cBoxBekannteMasseinheit.get(),
                                        cBoxGesuchteMasseinheit.get(), cBoxBekannteGroesse.get(),
                                        cBoxGesuchteGroesse.get()};
    toolkit::ComboBox* const list = cBoxNummer >= 1 && cBoxNummer <= 5 ? lists[cBoxNummer - 1] : nullptr;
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
