// The application object of a GUI test executable: created before the first test (offscreen
// unless the environment chooses a platform) and destroyed after the last, with the program's
// own application class so that uncaught exceptions and the mouse wheel behave as in the
// program. One executable registers it once with KODEX_GUI_TEST_APPLICATION(arguments).
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>
#include <vector>

#include "core/ui/application.h"
#include "support/qtprint.h"

namespace kodex::testing {

class tguiapplication : public ::testing::Environment {
  public:
    // arguments: what the application's command line holds after the program name.
    explicit tguiapplication(QStringList arguments = {}) : arguments_(std::move(arguments)) {}

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        storage_.push_back("kodex-test");
        for (const QString& argument : arguments_) storage_.push_back(argument.toLocal8Bit());
        for (QByteArray& bytes : storage_) argv_.push_back(bytes.data());
        argv_.push_back(nullptr);
        argc_ = int(storage_.size());
        application_ = std::make_unique<kodex::ui::tkodexapplication>(argc_, argv_.data());
    }
    void TearDown() override { application_.reset(); }

  private:
    QStringList arguments_;
    std::vector<QByteArray> storage_;
    std::vector<char*> argv_;
    int argc_ = 0;
    std::unique_ptr<kodex::ui::tkodexapplication> application_;
};

}  // namespace kodex::testing

#define KODEX_GUI_TEST_APPLICATION(...)                                             \
    static ::testing::Environment* const kodexGuiTestApplication [[maybe_unused]] = \
        ::testing::AddGlobalTestEnvironment(new ::kodex::testing::tguiapplication(__VA_ARGS__))
