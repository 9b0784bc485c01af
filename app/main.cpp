#include <memory>

#include "app/AppIcon.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.setWindowIcon(AppIcon());
    const auto mainWindow = std::make_unique<TForm1>();
    Form1 = mainWindow.get();
    const auto aboutBox = std::make_unique<TForm2>();
    Form2 = aboutBox.get();
    mainWindow->show();
    const int result = TApplication::exec();
    Form2 = nullptr;
    Form1 = nullptr;
    return result;
}
