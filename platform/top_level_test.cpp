/*
 * Checks the uncaught-exception report: the exact text of the template, which exception type leads
 * to which class name and message, and that failing output or error streams neither stop the
 * report nor change the exit status 1.
 */
#include "platform/top_level.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/io_error.h"
#include "platform/stream.h"
#include "testing/string_output.h"

namespace {

// A stream whose every write fails, as a full disk does.
class FailingOutput : public OutputStream {
 public:
  // Both calls throw, so ReportUncaughtException must swallow the failure both when flushing `out`
  // and when writing to `err`.
  void Write(std::string_view) override { throw EInOutError(kDiskFull); }
  void Flush() override { throw EInOutError(kDiskFull); }
};

// Reports `error` to fresh string streams and returns what reached standard error, having checked
// the status 1.
std::string ReportFor(std::exception_ptr error) {
  StringOutput out;
  StringOutput err;
  EXPECT_EQ(ReportUncaughtException(error, "pellando", out, err), 1);
  return err.text;
}

}  // namespace

TEST(TopLevelReport, FillsTheTemplate) {
  // The offset 0x1a2b is written as uppercase hex padded to eight digits, giving 00001A2B, and the
  // message gets a period.
  EXPECT_EQ(TopLevelReport("EInOutError", "pellando", 0x1a2b, "Zu wenig Speicherplatz"),
            "Exception EInOutError in Modul pellando bei 00001A2B.\r\nZu wenig Speicherplatz."
            "\r\n\r\n");
  // A message that already ends in a period gets no second one.
  EXPECT_EQ(TopLevelReport("Exception", "p.exe", 0, "Ends in a period."),
            "Exception Exception in Modul p.exe bei 00000000.\r\nEnds in a period.\r\n\r\n");
  // An empty message adds no period, so three line ends follow the header.
  EXPECT_EQ(TopLevelReport("Exception", "p", 0xffffffff, ""),
            "Exception Exception in Modul p bei FFFFFFFF.\r\n\r\n\r\n");
}

TEST(ReportUncaughtException, NamesTheClassAndMessage) {
  const std::string io = ReportFor(std::make_exception_ptr(EInOutError(kBrokenPipe)));
  EXPECT_TRUE(io.starts_with("Exception EInOutError in Modul pellando bei ")) << io;
  EXPECT_TRUE(io.ends_with(".\r\nE/A-Fehler 109.\r\n\r\n")) << io;
  // The offset comes from ImageOffset and differs between builds, so only its width is compared:
  // eight digits, like 12345678.
  EXPECT_EQ(io.size(), std::string("Exception EInOutError in Modul pellando bei 12345678.\r\n"
                                   "E/A-Fehler 109.\r\n\r\n")
                           .size());

  const std::string out_of_memory =
      "Exception EOutOfMemory in Modul pellando bei 00000000.\r\n"
      "Zu wenig Arbeitsspeicher.\r\n\r\n";
  // bad_alloc, length_error and a system_error for not_enough_memory all produce the same
  // EOutOfMemory report at offset 0.
  EXPECT_EQ(ReportFor(std::make_exception_ptr(std::bad_alloc())), out_of_memory);
  EXPECT_EQ(ReportFor(std::make_exception_ptr(std::length_error("vector::reserve"))),
            out_of_memory);
  EXPECT_EQ(ReportFor(std::make_exception_ptr(
                std::system_error(std::make_error_code(std::errc::not_enough_memory)))),
            out_of_memory);
}

TEST(ReportUncaughtException, SystemErrorsAreNamedByNumberNotBySystemText) {
  // A system_error other than lack of memory is reported as EOSError with its code number, and its
  // own "thread" text is dropped.
  EXPECT_EQ(ReportFor(std::make_exception_ptr(std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again), "thread"))),
            "Exception EOSError in Modul pellando bei 00000000.\r\nSystemfehler. Code: " +
                std::to_string(static_cast<int>(std::errc::resource_unavailable_try_again)) +
                ".\r\n\r\n");
}

TEST(ReportUncaughtException, FlushesOutputAndSurvivesFailingStreams) {
  FailingOutput failing;
  StringOutput err;
  EXPECT_EQ(
      ReportUncaughtException(std::make_exception_ptr(EInOutError(kDiskFull)), "m", failing, err),
      1);
  // The flush failure on `out` is ignored, and the report for kDiskFull still reaches `err`.
  EXPECT_TRUE(err.text.ends_with("Zu wenig Speicherplatz.\r\n\r\n"));

  StringOutput out;
  // With `err` failing, nothing can be told, yet the status is still 1.
  EXPECT_EQ(
      ReportUncaughtException(std::make_exception_ptr(EInOutError(kDiskFull)), "m", out, failing),
      1);
}
