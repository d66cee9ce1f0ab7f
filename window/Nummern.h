#pragma once

#include <array>

// What the numbers mean that the window's state keeps as plain int; -1 is none throughout.

// The interface languages by SpracheNummer, in the order of the flags.
namespace Sprache {
constexpr int Deutsch = 1;
constexpr int Englisch = 2;
constexpr int Russisch = 3;
constexpr int Spanisch = 4;
constexpr int Tuerkisch = 5;
constexpr int Anzahl = 5;

// The entry for the language of a table that holds one per language, in the order of the numbers;
// nullptr for a number that names no language.
template <typename T>
constexpr const T* gewählt(const std::array<T, Anzahl>& jeSprache, int sprache) {
    return sprache >= Deutsch && sprache <= Tuerkisch ? &jeSprache[std::size_t(sprache - Deutsch)] : nullptr;
}
} // namespace Sprache

// The messages that Meldungen shows, by MeldungNummer.
namespace Meldung {
constexpr int Keine = -1;
// A size database, the information text or a file to view cannot be opened.
constexpr int ÖffnenNichtMöglich = 1;
constexpr int NichtGespeichert = 2;
constexpr int Gespeichert = 3;
constexpr int SpeichernNichtMöglich = 4;
constexpr int BeendenBestätigen = 5;
constexpr int DennochFortsetzen = 6;
} // namespace Meldung

// What datenbankNummer says is being read; 4 is never used.
namespace Datenbank {
constexpr int Keine = -1;
constexpr int Mann = 1;
constexpr int Frau = 2;
constexpr int Kind = 3;
constexpr int Information = 5;
} // namespace Datenbank

// The save command chosen last, which speichernZahl keeps.
namespace SpeichernWahl {
constexpr int Keine = -1;
constexpr int NeueDatei = 1;
constexpr int Erweitern = 2;
// Into the file that DateiNamePfad names, without a dialog.
constexpr int Schnell = 3;
} // namespace SpeichernWahl

// The list that suchSchreibFunktion fills.
namespace Liste {
constexpr int Objektwahl = 1;
constexpr int BekannteMasseinheit = 2;
constexpr int GesuchteMasseinheit = 3;
constexpr int BekannteGroesse = 4;
constexpr int GesuchteGroesse = 5;
} // namespace Liste

// The section keys of a size database (SuchwortNr); objects and measures count from 0, as list indexes do.
namespace Suchwort {
constexpr int Keine = -1;
// The object names in one language, by its language number.
constexpr int Objekte(int sprache) { return sprache; }
// The measures of an object.
constexpr int Masseinheiten(int objekt) { return (objekt + 1) * 10; }
// The sizes of an object in one of its measures.
constexpr int Groessen(int objekt, int masseinheit) { return (objekt + 1) * 100 + masseinheit; }
} // namespace Suchwort
