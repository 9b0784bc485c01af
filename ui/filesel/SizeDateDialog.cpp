/*
 * Builds a dialog that edits a SizeDateLimits value and cannot be accepted while a range starts
 * past its end. The widgets themselves hold the limits: ShowSize and ShowDay write into them, and
 * Limits reads them back. Changed values and toggled boxes lead to CheckRanges, which sets the
 * message and the accept button. Changing a value also checks its box, so code that shows a bound
 * must set the value first and the box last. AskSizeDateInDialog runs the dialog modally and
 * returns the limits only when it was accepted.
 */
#include "ui/filesel/SizeDateDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <iterator>
#include <limits>

namespace {

constexpr int kUnitShift = 10;  // each unit is 1024 of the one before

QDate Today(QDate today) {
    return today;
}

QDate StartOfWeek(QDate today) {
    const int first = int(QLocale().firstDayOfWeek());
    // Qt numbers the days from Monday as 1 to Sunday as 7. Adding 7 keeps the remainder from going
    // negative: on a Wednesday (3) with weeks that start on Sunday (7), (3 - 7 + 7) % 7 goes back
    // 3 days.
    return today.addDays(-((today.dayOfWeek() - first + 7) % 7));
}

QDate StartOfMonth(QDate today) {
    return QDate(today.year(), today.month(), 1);
}

QDate StartOfYear(QDate today) {
    return QDate(today.year(), 1, 1);
}

}  // namespace

SizeDateDialog::SizeDateDialog(const SizeDateLimits& current, QWidget* parent) : QDialog(parent) {
    setObjectName("SizeDateDialog");
    setWindowTitle("Tamaño y fecha");
    auto* bounds = new QGridLayout;
    minSize_ = AddSizeBound("Tamaño &desde", "MinSize");
    maxSize_ = AddSizeBound("Tamaño &hasta", "MaxSize");
    from_ = AddDayBound("&Modificado desde", "ModifiedFrom");
    to_ = AddDayBound("Modificado hast&a", "ModifiedTo");
    // The row goes up with a bound's last widget, so its widgets share one row. Sizes take rows 0
    // and 1, and the days go on from row 2.
    for (int row = 0; const SizeBound& size : {minSize_, maxSize_}) {
        bounds->addWidget(size.on, row, 0);
        bounds->addWidget(size.number, row, 1);
        bounds->addWidget(size.unit, row++, 2);
    }
    for (int row = 2; const DayBound& day : {from_, to_}) {
        bounds->addWidget(day.on, row, 0);
        bounds->addWidget(day.day, row++, 1, 1, 2);
    }

    auto* presets = new QHBoxLayout;
    presets->addWidget(AddPreset("H&oy", "TodayButton", Today));
    presets->addWidget(AddPreset("Esta &semana", "ThisWeekButton", StartOfWeek));
    presets->addWidget(AddPreset("Este m&es", "ThisMonthButton", StartOfMonth));
    presets->addWidget(AddPreset("Es&te año", "ThisYearButton", StartOfYear));
    auto* none = new QPushButton("Sin &límite", this);
    none->setObjectName("NoLimitButton");
    // Buttons in a dialog are auto-default, so with the focus here Enter would press this one
    // instead of "Aceptar".
    none->setAutoDefault(false);
    connect(none, &QPushButton::clicked, this, [this] {
        // Only the boxes are cleared. The numbers and days stay in their fields, and Limits
        // ignores them while the box is off.
        for (QCheckBox* on : {minSize_.on, maxSize_.on, from_.on, to_.on}) {
            on->setChecked(false);
        }
    });
    presets->addWidget(none);

    problem_ = new QLabel(this);
    problem_->setObjectName("ProblemLabel");
    auto* buttons = new QDialogButtonBox(this);
    accept_ = buttons->addButton("Aceptar", QDialogButtonBox::AcceptRole);
    accept_->setObjectName("AcceptButton");
    accept_->setDefault(true);
    buttons->addButton("Cancelar", QDialogButtonBox::RejectRole)->setObjectName("CancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bounds);
    layout->addLayout(presets);
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    ShowSize(minSize_, current.minSize);
    ShowSize(maxSize_, current.maxSize);
    ShowDay(from_, current.from);
    ShowDay(to_, current.to);
    // Limits that match the widgets' first state emit no signal, so the check is run once by hand
    // to hide the empty message line.
    CheckRanges();
}

SizeDateDialog::SizeBound SizeDateDialog::AddSizeBound(const QString& caption, const char* name) {
    // The dialog is the parent and owns the widgets; a bound is only a set of pointers and can be
    // copied freely.
    SizeBound bound{new QCheckBox(caption, this), new QSpinBox(this), new QComboBox(this)};
    bound.on->setObjectName(QString::fromLatin1(name) + "Check");
    bound.number->setObjectName(QString::fromLatin1(name) + "Number");
    bound.unit->setObjectName(QString::fromLatin1(name) + "Unit");
    bound.number->setRange(0, std::numeric_limits<int>::max());
    bound.number->setAccessibleName(QString(caption).remove(u'&'));
    bound.unit->setAccessibleName(QString(caption).remove(u'&') + ": unidad");
    for (const char* unit : SizeUnits) {
        bound.unit->addItem(QString::fromLatin1(unit));
    }
    // A value chosen turns its bound on; each change weighs the ranges again.
    const auto chosen = [this, on = bound.on] {
        // Checking a box that was off already runs CheckRanges through toggled. A box that was on
        // emits nothing, so the direct call is needed for it.
        on->setChecked(true);
        CheckRanges();
    };
    // Connected only after the units are added: the first addItem moves the index from -1 to 0,
    // and that signal would turn the bound on.
    connect(bound.number, &QSpinBox::valueChanged, this, chosen);
    connect(bound.unit, &QComboBox::currentIndexChanged, this, chosen);
    connect(bound.on, &QCheckBox::toggled, this, &SizeDateDialog::CheckRanges);
    return bound;
}

SizeDateDialog::DayBound SizeDateDialog::AddDayBound(const QString& caption, const char* name) {
    DayBound bound{new QCheckBox(caption, this), new QDateEdit(QDate::currentDate(), this)};
    bound.on->setObjectName(QString::fromLatin1(name) + "Check");
    bound.day->setObjectName(QString::fromLatin1(name) + "Date");
    bound.day->setCalendarPopup(true);
    bound.day->setAccessibleName(QString(caption).remove(u'&'));
    connect(bound.day, &QDateEdit::dateChanged, this, [this, on = bound.on] {
        on->setChecked(true);
        CheckRanges();
    });
    connect(bound.on, &QCheckBox::toggled, this, &SizeDateDialog::CheckRanges);
    return bound;
}

QPushButton* SizeDateDialog::AddPreset(const QString& caption, const char* name,
                                       QDate (*first)(QDate)) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, first] {
        // The day is read at the click, so a dialog left open past midnight uses the new day.
        const QDate today = QDate::currentDate();
        // The range may be empty for a moment when the new first day is past the old last one;
        // showing the second day settles it.
        ShowDay(from_, first(today));
        ShowDay(to_, today);
    });
    return button;
}

void SizeDateDialog::ShowSize(const SizeBound& bound, const std::optional<qint64>& bytes) {
    // A missing bound shows as 0 bytes with its box off.
    qint64 number = bytes.value_or(0);
    int unit = 0;
    // The largest unit that holds the size whole and fits the box.
    while (number != 0 && unit + 1 < int(std::size(SizeUnits)) && number % 1024 == 0) {
        number /= 1024;
        ++unit;
    }
    // A size too large for the box moves to a bigger unit and is rounded down: 2147483649 bytes
    // shows as 2097152 KB. A number still too large in the last unit is cut to the box's maximum
    // below.
    while (number > std::numeric_limits<int>::max() && unit + 1 < int(std::size(SizeUnits))) {
        number /= 1024;
        ++unit;
    }
    bound.number->setValue(int(std::min<qint64>(number, std::numeric_limits<int>::max())));
    bound.unit->setCurrentIndex(unit);
    // Set last, because the two changes above may have turned the box on although there is no
    // bound.
    bound.on->setChecked(bytes.has_value());
}

void SizeDateDialog::ShowDay(const DayBound& bound, const QDate& day) {
    // An invalid day leaves the shown date alone and only turns the bound off.
    if (day.isValid()) {
        bound.day->setDate(day);
    }
    bound.on->setChecked(day.isValid());
}

SizeDateLimits SizeDateDialog::Limits() const {
    const auto size = [](const SizeBound& bound) -> std::optional<qint64> {
        if (!bound.on->isChecked()) {
            return std::nullopt;
        }
        // Widened before the shift, since an int would overflow. 2 at index 2 gives 2 << 20 =
        // 2097152 bytes, and the largest number in the last unit stays below 2^61, which fits.
        return qint64(bound.number->value()) << (kUnitShift * bound.unit->currentIndex());
    };
    const auto day = [](const DayBound& bound) {
        return bound.on->isChecked() ? bound.day->date() : QDate();
    };
    return {size(minSize_), size(maxSize_), day(from_), day(to_)};
}

void SizeDateDialog::CheckRanges() {
    if (accept_ == nullptr) {
        return;  // still being built
    }
    const SizeDateLimits limits = Limits();
    QString problem;
    // Equal ends pass, as both bounds are inclusive: the same day twice means that one day. When
    // both ranges are empty, the size is reported first.
    if (limits.minSize && limits.maxSize && *limits.minSize > *limits.maxSize) {
        problem = "El tamaño desde pasa del tamaño hasta.";
    } else if (limits.from.isValid() && limits.to.isValid() && limits.from > limits.to) {
        problem = "La fecha desde es posterior a la fecha hasta.";
    }
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    accept_->setEnabled(problem.isEmpty());
}

std::optional<SizeDateLimits> AskSizeDateInDialog(QWidget* parent, const SizeDateLimits& current) {
    SizeDateDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Closing the dialog hides its widgets but does not destroy them, so the limits can still be
    // read here.
    return dialog.Limits();
}
