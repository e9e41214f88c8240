// main() of the test executables that build real windows: one QApplication
// (offscreen platform unless the environment says otherwise) around GoogleTest,
// in the language the environment names, as a program starts.
#include <baza_ui/language.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    baza::installLanguage();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
