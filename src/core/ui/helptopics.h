// Help topics: the numbers of the help pages (resources/help/<number>.html) of the windows
// that have one.
//
// The main window, the filter, the search dialog and the go-to dialogs keep the numbers they
// have always had, written where they are used. The other dialogs take theirs from here; every
// number used anywhere has its page, which a test checks by reading the sources.
#pragma once

namespace kodex::ui::helptopic {

inline constexpr int listOrder = 120;         // "Pořadí předpisů"
inline constexpr int area = 121;              // "Oblast práva"
inline constexpr int note = 123;              // the note editor
inline constexpr int notes = 124;             // "Seznam poznámek uživatele"
inline constexpr int latestChanges = 125;     // "Poslední změny v předpisu"
inline constexpr int news = 126;              // what is new in all or the filtered acts
inline constexpr int provisionHistory = 127;  // "Zobrazit historii ustanovení"
inline constexpr int compare = 128;           // "Porovnat rozdíly"
inline constexpr int actInfo = 129;           // "Informace k předpisu"
inline constexpr int references = 130;        // "Odkazy a citace"
inline constexpr int periodicals = 131;       // "Hierarchický pohled na periodika"
inline constexpr int statistics = 132;        // "Uživatelská statistika"
inline constexpr int amendedPlaces = 133;     // "Jak zobrazit novelizovaná místa"
inline constexpr int options = 134;           // "Možnosti"
inline constexpr int update = 135;            // "Aktualizace programu Kodex"
inline constexpr int exportText = 136;        // "Export do textového souboru"
inline constexpr int print = 137;             // "Tisk"
inline constexpr int pictures = 138;          // "Prohlížení obrázků"
inline constexpr int provisionInfo = 139;     // "Informace k ustanovení"

}  // namespace kodex::ui::helptopic
