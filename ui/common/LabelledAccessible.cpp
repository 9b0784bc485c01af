/*
 * Answers Qt's accessibility queries for widgets marked with a dynamic property. The two public
 * functions install one factory, set the mark and drop the interface Qt had cached, in that order,
 * so that the next query reaches the factory and finds the mark. For objects without a mark the
 * factory returns null, which leaves them to Qt's own interfaces.
 */
#include "ui/common/LabelledAccessible.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr const char* NamedByLabel = "tivozaNamedByLabel";
constexpr const char* Hidden = "tivozaHiddenFromScreenReaders";

class LabelledComboBox final : public QAccessibleWidget {
  public:
    explicit LabelledComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // Name and value are read from the box at each query, so later changes of either need no new
    // call.
    QString text(QAccessible::Text t) const override {
        const auto* box = static_cast<const QComboBox*>(widget());
        if (t == QAccessible::Name) {
            return box->accessibleName();
        }
        if (t == QAccessible::Value) {
            return box->currentText();
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString& name) override {
        if (name == showMenuAction()) {
            static_cast<QComboBox*>(widget())->showPopup();
        }
    }
};

class HiddenWidget final : public QAccessibleWidget {
  public:
    explicit HiddenWidget(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        return hidden;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// The class name Qt passes is ignored: the object's marks decide.
QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    // Tested first, so a combo box with both marks is hidden.
    if (widget->property(Hidden).toBool()) {
        return new HiddenWidget(widget);
    }
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->property(NamedByLabel).toBool()) {
        return new LabelledComboBox(box);
    }
    return nullptr;
}

void InstallFactory() {
    // The initializer of a static local runs once, so marking many widgets installs the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// An interface Qt made for the widget before it was marked would stay in use.
void ForgetInterface(QWidget* widget) {
    // The query makes an interface where none exists yet; deleting that one too does no harm, as
    // the next query makes another.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

}  // namespace

void NameComboBoxByItsLabel(QComboBox* box) {
    InstallFactory();
    box->setProperty(NamedByLabel, true);
    ForgetInterface(box);
    // An editable box's field is named as the box is.
    if (QLineEdit* field = box->lineEdit()) {
        // Copied once, so the box needs its accessibleName, and its line edit, before this call.
        field->setAccessibleName(box->accessibleName());
    }
}

void HideFromScreenReaders(QWidget* widget) {
    InstallFactory();
    widget->setProperty(Hidden, true);
    ForgetInterface(widget);
}
