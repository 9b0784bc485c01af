#pragma once
// "Tamaño y fecha...": a small dialog that limits the files listed and
// searched to a size range and a range of modification days. Each bound has
// a box that turns it on; setting a bound's value turns it on too. "Hoy",
// "Esta semana", "Este mes" and "Este año" fill the days from that period's
// first day to today; "Sin límite" turns every bound off. "Aceptar" stays
// disabled while a range is empty (from past to), and a line says why.

#include <QDialog>
#include <optional>

#include "ui/filesel/SizeDateLimits.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;

class SizeDateDialog final : public QDialog {
    Q_OBJECT
  public:
    SizeDateDialog(const SizeDateLimits& current, QWidget* parent);

    // The bounds turned on, as the dialog shows them now.
    SizeDateLimits Limits() const;

  private:
    struct SizeBound {
        QCheckBox* on;
        QSpinBox* number;
        QComboBox* unit;
    };
    struct DayBound {
        QCheckBox* on;
        QDateEdit* day;
    };

    SizeBound AddSizeBound(const QString& caption, const char* name);
    DayBound AddDayBound(const QString& caption, const char* name);
    QPushButton* AddPreset(const QString& caption, const char* name, QDate (*first)(QDate));
    static void ShowSize(const SizeBound& bound, const std::optional<qint64>& bytes);
    static void ShowDay(const DayBound& bound, const QDate& day);
    // Disables "Aceptar", with the reason, while a range is empty.
    void CheckRanges();

    SizeBound minSize_{};
    SizeBound maxSize_{};
    DayBound from_{};
    DayBound to_{};
    QLabel* problem_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// Shows the dialog over parent, given the current limits; nothing on Cancel.
std::optional<SizeDateLimits> AskSizeDateInDialog(QWidget* parent, const SizeDateLimits& current);
