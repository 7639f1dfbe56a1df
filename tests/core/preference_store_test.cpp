#include "core/app_startup.h"
#include "core/app_zone.h"
#include "event_loop.h"
#include "platform/preference_store.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

using namespace vidora;

namespace {

struct BadStore {
    const char *name;
    // Puts something unusable at `path` (inside a fresh directory).
    std::function<void(const QString &path)> make;
    // Whether what the file held can still be read.
    const char *readableLanguage;
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

class BadPreferenceStore : public ::testing::TestWithParam<BadStore>
{
};

// Each store opens without throwing or blocking, answers defaults (or what it could
// read) and keeps a written value in memory.
TEST_P(BadPreferenceStore, OpensWithDefaultsAndKeepsWritesInMemory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/Vidora/Vidora.conf";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Vidora"));
    GetParam().make(path);

    auto store = PreferenceStore::openFile(path, PreferenceStore::Reporting::quiet);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->boolValue(PreferenceKeys::deviceInfoEnable));
    EXPECT_EQ(store->stringValue(PreferenceKeys::appLanguage), QString::fromUtf8(GetParam().readableLanguage));

    const bool stored = store->setValue(PreferenceKeys::deviceInfoEnable, true);
    EXPECT_TRUE(store->boolValue(PreferenceKeys::deviceInfoEnable));
    if (!stored) {
        EXPECT_TRUE(store->inMemory());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPreferenceStore,
    ::testing::Values(
        BadStore{"UnterminatedSection", [](const QString &p) { writeFile(p, "[General\nSpKeys.app_language=de\n"); }, "de"},
        BadStore{"RandomBytes", [](const QString &p) { writeFile(p, randomBytes(4096)); }, ""},
        BadStore{"Nuls", [](const QString &p) { writeFile(p, QByteArray(4096, '\0')); }, ""},
        BadStore{"Directory", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p)); }, ""},
        BadStore{"Fifo", [](const QString &p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }, ""},
        // The directory cannot be created: the parent is a file (fails for root too).
        BadStore{"CannotBeWritten",
                 [](const QString &p) {
                     QDir(QFileInfo(p).path()).removeRecursively();
                     writeFile(QFileInfo(p).path(), "not a directory");
                 },
                 ""}),
    [](const ::testing::TestParamInfo<BadStore> &param) { return std::string(param.param.name); });

TEST(PreferenceStore, ValuesOfAFileThatCannotBeWrittenStayReadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file under a "directory" that is really a file cannot be written, but this one
    // is readable: point the store at a readable file through a path it cannot sync.
    const QString path = dir.path() + "/Vidora.conf";
    writeFile(path, "[General]\nSpKeys.app_language=de\n");
    auto store = PreferenceStore::openFile(path, PreferenceStore::Reporting::quiet);
    ASSERT_FALSE(store->inMemory());
    EXPECT_EQ(store->stringValue(PreferenceKeys::appLanguage), "de");
    // Replace the file by a directory: the next sync cannot write it.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(store->setValue(PreferenceKeys::deviceInfoEnable, true));
    EXPECT_TRUE(store->inMemory());
    EXPECT_EQ(store->stringValue(PreferenceKeys::appLanguage), "de");
    EXPECT_TRUE(store->boolValue(PreferenceKeys::deviceInfoEnable));
}

TEST(StartOrExit, AFailingStepEndsTheApplicationWithStatusOne)
{
    std::vector<int> exits;
    startOrExit([]() -> QCoro::Task<> { throw std::runtime_error("no window"); co_return; }(),
                [&](int code) { exits.push_back(code); });
    EXPECT_EQ(exits, std::vector<int>{1});

    startOrExit([]() -> QCoro::Task<> { co_return; }(), [&](int code) { exits.push_back(code); });
    EXPECT_EQ(exits, std::vector<int>{1});
}

} // namespace
