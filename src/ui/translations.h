// Qt's own texts (its dialogs' captions and buttons: "Enregistrer sous",
// "Annuler", "Oui", "Non") in the user's language, from Qt's translations
// installed on the machine (Debian's qt6-translations-l10n).
#pragma once

namespace ui {

// Installs, for the running QApplication and for as long as it lives, the
// translations of Qt for the user's locale (QLocale's default: the system's,
// from LC_ALL, LC_MESSAGES, LANG). A language without translations leaves
// Qt's English texts; false then.
bool loadQtTranslations();

}  // namespace ui
