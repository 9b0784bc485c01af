#pragma once
#include <QApplication>
#include <functional>

// The application object. Every exception that escapes one of our event handlers is
// caught where Qt entered our code (see UnexpectedError.h) and ends here, at
// OnException, instead of ending the program.
class TApplication final : public QApplication {
    Q_OBJECT

  public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    std::function<void()> OnException;

    // The last resort for an exception that some handler let through.
    bool notify(QObject* receiver, QEvent* event) override;
};
