/*
 * Fills a menu with the search's settings as checkable items and reads them back as values for the
 * engine. The kinds of pattern exclude one another; the other options are independent toggles. The
 * items' check marks are the only record of what is chosen, so the getters read them at each call.
 * Whether a toggle can be used depends on both SetEnabled and the current kind, which meet in
 * EnableForKind.
 */
#include "ui/forms/SearchOptionsMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "search/Search.h"

namespace {

// The position in the tables below ties an item to its enum value, so a table and its enum must
// change together. The captions are UTF-8, and "&" marks the access key.
struct Item {
    const char* objectName;
    const char* caption;
};

// In the order of engine::PatternKind.
constexpr Item kKindItems[] = {
    {"Textoliteral1", "Texto &literal"},
    {"Expresinregular1", "&Expresión regular"},
    {"Bytesenhexadecimal1", "&Bytes en hexadecimal"},
};

// In the order of SearchOption.
constexpr Item kOptionItems[] = {
    {"Incluyesubcarpetas1", "Incluye &subcarpetas"},
    {"Ignoramaysculas1", "&Ignora mayúsculas"},
    {"Palabrascompletas1", "&Palabras completas"},
    {"Todaslascodificaciones1", "&Todas las codificaciones"},
    {"Omitearchivosbinarios1", "&Omite archivos binarios"},
    {"Buscadentro1", "Busca dentro de documentos y &comprimidos"},
    {"Omiteocultos1", "Omite oc&ultos"},
};

// The menu owns the new action. It starts unchecked, and the constructor sets the defaults
// afterwards.
QAction* AddCheckable(QMenu* menu, const Item& item) {
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(item.objectName);
    action->setCheckable(true);
    action->setChecked(false);
    return action;
}

}  // namespace

// Being a child of the menu, this object goes away with it, as do the actions it points to.
SearchOptionsMenu::SearchOptionsMenu(QMenu* menu) : QObject(menu) {
    auto* kindGroup = new QActionGroup(menu);
    kindGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        kinds_[i] = AddCheckable(menu, kKindItems[i]);
        kindGroup->addAction(kinds_[i]);
        // A change of kind toggles two items, the one left and the one chosen. Only the chosen one
        // acts, so KindChanged comes once per change. The first check, at the end of the
        // constructor, emits it before anyone can have connected.
        connect(kinds_[i], &QAction::toggled, this, [this, i](bool checked) {
            if (checked) {
                EnableForKind();
                emit KindChanged(engine::PatternKind(i));
            }
        });
    }
    for (std::size_t i = 0; i < options_.size(); ++i) {
        // Which files comes after how the text matches.
        if (i == 0 || SearchOption(i) == SearchOption::SkipBinary) {
            // Two separators result: one between the kinds and the options, and one before
            // SkipBinary, which starts the group that chooses files.
            menu->addSeparator();
        }
        options_[i] = AddCheckable(menu, kOptionItems[i]);
        options_[i]->setChecked(DefaultOption(SearchOption(i)));
    }
    OptionItem(SearchOption::SkipBinary)
        ->setToolTip("No revisa los archivos con un byte nulo en sus primeros 8 KiB, salvo UTF-16");
    OptionItem(SearchOption::Inside)
        ->setToolTip(
            "Revisa el texto de los documentos (Word, Excel, PowerPoint, OpenDocument, "
            "EPUB, PDF) y los archivos dentro de los comprimidos (zip, 7z, tar, gz...)");
    // The item is hidden, not left out, so the positions in options_ still match the enum and
    // OptionItem still finds it.
    OptionItem(SearchOption::Inside)->setVisible(search::InsideAvailable);
    OptionItem(SearchOption::SkipHidden)
        ->setToolTip(
            "No muestra ni revisa los archivos ni las carpetas cuyo nombre empieza por «.»");
    // Once every toggle exists: checking a kind enables the toggles it uses.
    kinds_[0]->setChecked(true);
}

QAction* SearchOptionsMenu::KindItem(engine::PatternKind kind) const {
    return kinds_.at(std::size_t(kind));
}

// An option outside the table gives nullptr, a negative value too, since the cast makes it a huge
// index. The callers below use the result unchecked, so they must pass options the table has.
QAction* SearchOptionsMenu::OptionItem(SearchOption option) const {
    return std::size_t(option) < options_.size() ? options_[std::size_t(option)] : nullptr;
}

QList<std::pair<engine::PatternKind, QAction*>> SearchOptionsMenu::KindItems() const {
    QList<std::pair<engine::PatternKind, QAction*>> items;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        items.append({engine::PatternKind(i), kinds_[i]});
    }
    return items;
}

QList<std::pair<SearchOption, QAction*>> SearchOptionsMenu::OptionItems() const {
    QList<std::pair<SearchOption, QAction*>> items;
    for (std::size_t i = 0; i < options_.size(); ++i) {
        items.append({SearchOption(i), options_[i]});
    }
    return items;
}

// Literal is the answer while no kind is checked, as during construction; after that the exclusive
// group keeps one checked.
engine::PatternKind SearchOptionsMenu::Kind() const {
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i]->isChecked()) {
            return engine::PatternKind(i);
        }
    }
    return engine::PatternKind::Literal;
}

bool SearchOptionsMenu::IncludesSubfolders() const {
    return OptionItem(SearchOption::Subfolders)->isChecked();
}

// The check mark alone does not decide: a hidden item can still be checked.
bool SearchOptionsMenu::SearchesInside() const {
    return search::InsideAvailable && OptionItem(SearchOption::Inside)->isChecked();
}

bool SearchOptionsMenu::SkipsHidden() const {
    return OptionItem(SearchOption::SkipHidden)->isChecked();
}

// Disabled toggles are read as they stand. With Bytes chosen, a checked IgnoreCase still goes in
// as true, and EffectiveOptions gets it together with the kind.
engine::PatternOptions SearchOptionsMenu::Options() const {
    const auto on = [this](SearchOption option) { return OptionItem(option)->isChecked(); };
    return engine::EffectiveOptions({.ignoreCase = on(SearchOption::IgnoreCase),
                                     .allEncodings = on(SearchOption::AllEncodings),
                                     .kind = Kind(),
                                     .wholeWords = on(SearchOption::WholeWords),
                                     .skipBinary = on(SearchOption::SkipBinary)});
}

// The three options that concern text are left to EnableForKind, which reads enabled_, so that has
// to be stored first. Enabling them here as well would open them after a search for bytes, where
// they do not apply.
void SearchOptionsMenu::SetEnabled(bool enabled) {
    enabled_ = enabled;
    for (QAction* kind : kinds_) {
        kind->setEnabled(enabled);
    }
    for (SearchOption option :
         {SearchOption::Subfolders, SearchOption::SkipBinary, SearchOption::Inside,
          SearchOption::SkipHidden}) {
        OptionItem(option)->setEnabled(enabled);
    }
    EnableForKind();
}

// Only the enabled state changes, never the check marks: going from Literal to Bytes greys out a
// checked WholeWords, and going back finds it still checked. While the menu is disabled, a change
// of kind enables nothing.
void SearchOptionsMenu::EnableForKind() {
    const bool text = Kind() != engine::PatternKind::Bytes;
    for (SearchOption option :
         {SearchOption::IgnoreCase, SearchOption::WholeWords, SearchOption::AllEncodings}) {
        OptionItem(option)->setEnabled(enabled_ && text);
    }
}
