#pragma once
#include <QApplication>
#include <functional>

// The application object. Every exception that escapes an event handler ends
// here and goes to OnException instead of ending the program.
class TApplication final : public QApplication {
    Q_OBJECT

  public:
    TApplication(int& argc, char** argv);

    std::function<void()> OnException;

    bool notify(QObject* receiver, QEvent* event) override;
};
