#include "ui/forms/SearchOptionsBar.h"

#include <QAction>
#include <QToolButton>
#include <vector>

#include "ui/forms/SearchOptionsMenu.h"

namespace {

struct Toggle {
    QAction* action;  // none for a separator
    const char* label;
    const char* toolTip;
};

// Access keys apart from the menu bar's (P, O, A) and the window's controls'.
std::vector<Toggle> Toggles(const SearchOptionsMenu& menu) {
    using engine::PatternKind;
    return {
        {menu.KindItem(PatternKind::Literal), "Te&xto",
         "Texto literal: busca el texto tal como se escribe"},
        {menu.KindItem(PatternKind::Regex), "Re&gex", "Expresión regular (PCRE2)"},
        {menu.KindItem(PatternKind::Bytes), "&Hex",
         "Bytes en hexadecimal: una secuencia de bytes, como EF BB BF"},
        {nullptr, nullptr, nullptr},
        {menu.OptionItem(SearchOption::Subfolders), "S&ubcarpetas",
         "Incluye subcarpetas: busca también en ellas"},
        {menu.OptionItem(SearchOption::IgnoreCase), "&Mayúsculas",
         "Ignora mayúsculas: no distingue mayúsculas de minúsculas"},
        {menu.OptionItem(SearchOption::WholeWords), "Palabra&s",
         "Palabras completas: solo coincidencias que son palabras enteras"},
        {menu.OptionItem(SearchOption::AllEncodings), "Codificacio&nes",
         "Todas las codificaciones: busca el texto también en UTF-16 y en Windows-1252"},
        {menu.OptionItem(SearchOption::Inside), "&Dentro",
         "Busca dentro de documentos y comprimidos: el texto de Word, Excel, PDF..., y los "
         "archivos de zip, 7z, tar..."},
    };
}

// Checked while limits are set; a click opens their dialog instead of
// unchecking it, so that the limits can be changed from the bar.
class LimitsToggle final : public QToolButton {
  public:
    using QToolButton::QToolButton;

  protected:
    void nextCheckState() override {}
};

}  // namespace

SearchOptionsBar::SearchOptionsBar(const SearchOptionsMenu& menu, QWidget* parent)
    : QToolBar(QStringLiteral("Opciones de búsqueda"), parent) {
    setObjectName("SearchOptionsBar");
    setAccessibleName(windowTitle());
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    toggleViewAction()->setEnabled(false);  // always shown: the point is to see the options
    for (const Toggle& toggle : Toggles(menu)) {
        if (toggle.action == nullptr) {
            addSeparator();
        } else {
            AddToggle(toggle.action, QString::fromUtf8(toggle.label),
                      QString::fromUtf8(toggle.toolTip));
        }
    }
}

void SearchOptionsBar::AddToggle(QAction* action, const QString& label, const QString& toolTip) {
    // Buttons show an action's icon text; menus keep its text.
    action->setIconText(label);
    action->setToolTip(toolTip);
    addAction(action);
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setAccessibleName(QString(label).remove(u'&'));
    }
}

void SearchOptionsBar::ShowLimits(const QString& description) {
    if (limitsButton_ == nullptr) {
        if (description.isEmpty()) {
            return;  // the bar stays as it was built
        }
        limitsButton_ = new LimitsToggle(this);
        limitsButton_->setObjectName("SizeDateButton");
        // Y: every letter of "Tamaño" and "fecha" but the ñ is taken in the window.
        limitsButton_->setText(QStringLiteral("Tamaño &y fecha"));
        limitsButton_->setAccessibleName(QStringLiteral("Tamaño y fecha"));
        limitsButton_->setCheckable(true);
        limitsButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        limitsItem_ = addWidget(limitsButton_);
        connect(limitsButton_, &QToolButton::clicked, this, &SearchOptionsBar::LimitsClicked);
        connect(limitsButton_, &QToolButton::toggled, this, [this](bool checked) {
            if (!checked && limitsItem_->isVisible()) {
                emit LimitsDropped();
            }
        });
    }
    const bool set = !description.isEmpty();
    limitsItem_->setVisible(set);
    limitsButton_->setToolTip(
        set ? "Solo archivos con " + description + ". Pulse para cambiar los límites." : QString());
    limitsButton_->setChecked(set);
}
