#pragma once

class QString;

namespace toolkit {

// A text as a speech engine should read it. Some Cyrillic texts of the window are written with Latin
// letters that look like Cyrillic ones ("Mужчина" with a Latin M); a speech engine spells those as Latin
// letters. In every word that holds a Cyrillic letter, the Latin look-alikes become their Cyrillic twins;
// words without one stay as they are.
QString spokenText(const QString& text);

// A text with a mnemonic, as Qt's buttons and menus take it, as it reads: a single & is not read out, a
// doubled one stands for itself.
QString withoutMnemonic(const QString& text);

} // namespace toolkit
