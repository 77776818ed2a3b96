// A Qt 6 text field for the end-to-end typing tests: the distribution's Qt editors are built on Qt 5, and Qt 6
// takes its keys from an input method through a plugin of its own.

#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit field;
    field.setWindowTitle(QStringLiteral("Qt 6 field"));
    field.resize(640, 320);
    field.show();
    return app.exec();
}
