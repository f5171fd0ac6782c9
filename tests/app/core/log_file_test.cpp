/*
 * Checks the exact bytes TLogFile writes: the stamp, the level mark, the text and the line end.
 * The fixture points the log at a file in the test's folder and fixes its clock, so a whole file
 * can be compared with a literal. The thread test puts the real clock back and checks the shape
 * and order of the lines instead.
 */
#include "app/core/log_file.h"

#include <string>
#include <thread>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "app/test_home.h"

namespace qln {
namespace {

using enum TLogFileOptions;
using enum TLogLevelType;
using enum TLogLevelShowType;

class LogFileTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    test::ProgramFolderTest::SetUp();
    log.FileName = PathOf("qlnCompare.Log");
    // Day, month, hour, minute and second are single digits, so missing zero padding would show.
    log.Clock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2, 123)); };
  }
  // Gives an empty string for a missing file too, so tests that need the file to be absent ask
  // QFile::exists.
  std::string Written() const {
    QFile f(log.FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }

  TLogFile log;
};

TEST_F(LogFileTest, DefaultsWriteDateTimeAndLetter) {
  log.Add("Compare started");
  log.Add("second line");
  EXPECT_EQ(Written(), "07.03.2024 09:05:02(I)  Compare started\r\n07.03.2024 09:05:02(I)  second line\r\n");
}

struct LineCase {
  TLogFileOptionsSet Options;
  TLogLevelShowType Show;
  TLogLevelType Level;
  const char* Line;
};

TEST_F(LogFileTest, OptionsAndLevelShapeTheLine) {
  // The normal form pads the level to a fixed width: "(Warning)" is 9 characters plus 6 blanks,
  // "(Information)" 13 plus 2, both 15. With no stamp and no level the two blanks go as well.
  const LineCase cases[] = {
      {{lfTime, lfMillisecond}, lloShort, llWarning, "09:05:02.123(Warn)  text"},
      {{}, lloNone, llInformation, "text"},
      {{}, lloLetter, llError, "(E)  text"},
      {{lfDate}, lloNormal, llWarning, "07.03.2024(Warning)      text"},
      {{lfDate, lfMillisecond}, lloNone, llError, "07.03.2024.123  text"},
      {{lfDate, lfTime, lfMillisecond}, lloNormal, llInformation, "07.03.2024 09:05:02.123(Information)  text"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Line);
    // Add appends, so without this the lines of earlier rows would still be in the file.
    QFile::remove(log.FileName);
    log.LogOptions = c.Options;
    log.LogLevelShow = c.Show;
    log.Add("text", c.Level);
    EXPECT_EQ(Written(), std::string(c.Line) + "\r\n");
  }
}

TEST_F(LogFileTest, LevelsOutsideTheSetAreNotWritten) {
  log.Add("debug", llDebug);
  // A filtered line must not even create the file.
  EXPECT_FALSE(QFile::exists(log.FileName));
  log.LogLevel = {llDebug};
  log.Add("info", llInformation);
  log.Add("debug", llDebug);
  EXPECT_EQ(Written(), "07.03.2024 09:05:02(D)  debug\r\n");
}

TEST_F(LogFileTest, TextIsWrittenAsUtf8) {
  log.LogOptions = {};
  log.LogLevelShow = lloNone;
  log.Add("caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(Written(), "caf\xC3\xA9 \xE2\x82\xAC\r\n");
}

TEST_F(LogFileTest, NoFileOrAnUnopenableOneIsSkippedSilently) {
  log.FileName.clear();
  log.Add("nowhere");  // nothing to check but that nothing happens
  log.FileName = Folder();  // a folder cannot be opened as a file
  log.Add("nowhere");
  log.FileName = PathOf("missing/folder/x.log");
  log.Add("nowhere");
  EXPECT_FALSE(QFile::exists(log.FileName));
}

TEST_F(LogFileTest, LinesOfTwoThreadsNeverMix) {
  log.Clock = [] { return QDateTime::currentDateTime(); };
  constexpr int kLines = 10000;
  // The callers take no lock; keeping each line whole is up to TLogFile.
  const auto writer = [this](char tag) {
    for (int i = 0; i < kLines; ++i) log.Add(std::string(40, tag) + " " + std::to_string(i));
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  const QString text = QString::fromStdString(Written());
  ASSERT_TRUE(text.endsWith("\r\n"));
  // The last line end is cut off first, or split would return an empty extra item and the count
  // would be 20001.
  const QStringList lines = text.left(text.size() - 2).split("\r\n");
  ASSERT_EQ(lines.size(), 2 * kLines);
  int next[2] = {0, 0};
  for (const QString& line : lines) {
    // "dd.mm.yyyy hh:mm:ss(I)  " then 40 tag letters, a blank and the number.
    ASSERT_EQ(line.mid(19, 5), "(I)  ") << line.toStdString();
    // The stamp takes 10 + 1 + 8 = 19 characters and "(I)  " another 5, so the body starts at 24.
    const QString body = line.mid(24);
    const int who = body.startsWith('a') ? 0 : 1;
    ASSERT_EQ(body, QString(40, QChar(who == 0 ? 'a' : 'b')) + " " + QString::number(next[who]))
        << line.toStdString();
    ++next[who];  // each thread's lines arrive whole and in order
  }
}

}  // namespace
}  // namespace qln
