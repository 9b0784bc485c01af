#pragma once
#include <QApplication>
#include <QTranslator>
#include <functional>

// The application object. Every exception that escapes one of our event handlers is
// caught where Qt entered our code (see UnexpectedError.h) and ends here, at
// OnException, instead of ending the program.
//
// Qt's own texts (its dialogs, the context menus of text boxes) are in Spanish, as
// the program's are, whatever the user's locale: Qt's Spanish translation is loaded
// where it is installed.
class TApplication final : public QApplication {
    Q_OBJECT

  public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    std::function<void()> OnException;

    // The last resort for an exception that some handler let through.
    bool notify(QObject* receiver, QEvent* event) override;

    // Whether Qt's Spanish translation was found and loaded.
    bool QtTranslated() const { return qtTranslated_; }

  private:
    QTranslator qtTranslation_;
    bool qtTranslated_ = false;
};
