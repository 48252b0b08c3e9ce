// Inputs the format fuzzer once found faults with, run through the fuzzer's own entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "formatentry.h"

namespace {

TEST(FuzzRegressions, EveryKeptInputRunsCleanly) {
    const QDir folder(QStringLiteral(KODEX_FUZZ_REGRESSIONS));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        kodex::fuzz::runFormatInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                    static_cast<std::size_t>(input.size()));
    }
}

}  // namespace
