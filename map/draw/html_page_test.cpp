/*
 * Tests WriteHtmlPage by gathering every piece the sink receives into one string and then reading
 * the page back apart. The names come from the length-prefixed base64 element, the values from the
 * numbered pair blocks, and the settings, merges and tags from their JSON elements. The tests
 * check that hostile or invalid names come back byte for byte without ever forming markup. They
 * also check that values match the report's tables across blocks, that the thread count leaves the
 * output unchanged, and that a throwing sink stops the writing. Finally, options reach the
 * settings, and bad ranges or merges throw before anything is written.
 */
#include "map/draw/html_page.h"

#include <gtest/gtest.h>

#include "map/draw/page_assets.h"
#include "map/draw/pair_encoding.h"
#include "testing/memory_input.h"
#include "testing/page_data.h"
#include "testing/report_text.h"

namespace {

Report Read(const std::string& text) {
  MemoryInput source(text);
  return ReadReport(source);
}

struct Written {
  std::string page;
  std::size_t pieces = 0;
  std::size_t largest_piece = 0;
};

// Counts the pieces and keeps the largest one's size, so a test can tell that the page was handed
// over as it was made and not built whole first.
Written Page(const Report& report, const HtmlPageOptions& options = {}) {
  Written written;
  WriteHtmlPage(report, options, [&written](std::string_view piece) {
    written.page += piece;
    ++written.pieces;
    written.largest_piece = std::max(written.largest_piece, piece.size());
  });
  return written;
}

// The text of the element with `attributes`, which must stand once in the page.
std::string Element(const std::string& page, const std::string& attributes) {
  const std::string start = "<script " + attributes + ">";
  const std::size_t at = page.find(start);
  EXPECT_NE(at, std::string::npos) << start;
  // Searching again from just past the first match proves the start tag stands only once; a second
  // copy would mean a name had produced markup.
  EXPECT_EQ(page.find(start, at + 1), std::string::npos) << start << " twice";
  // Returning early keeps substr from running on npos after the expectation above has already
  // failed.
  if (at == std::string::npos) return "";
  const std::size_t end = page.find("</script>", at);
  // The element's text runs up to the first "</script>" after its start; a name carrying that text
  // outside base64 would cut the element short, which the first test rules out.
  return page.substr(at + start.size(), end - at - start.size());
}

// The names the page carries, each after its length (4 bytes, little-endian).
std::vector<std::string> PageNames(const std::string& page) {
  const std::string bytes =
      DecodeBase64(Element(page, "type=\"application/octet-stream\" id=\"page-names\""));
  std::vector<std::string> names;
  // Stops once fewer than 4 bytes remain for a length, so a truncated tail adds no name.
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Each byte goes through unsigned char first so a byte such as 0xff adds 255 rather than a
      // sign-extended value; bytes 0a 00 00 00 give a length of 10.
      length |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    names.push_back(bytes.substr(at + 4, length));
    at += 4 + length;
  }
  return names;
}

// The values of every pair, from the page's blocks in the order they stand.
std::array<std::vector<std::uint32_t>, 3> PageValues(const std::string& page) {
  std::array<std::vector<std::uint32_t>, 3> tables;
  const std::string start =
      "<script type=\"application/octet-stream\" class=\"page-pairs\" data-block=\"";
  // Block numbers must run 0, 1, 2 in page order, since the tables are rebuilt by appending each
  // block's values in the order the blocks stand.
  std::size_t expected_block = 0;
  for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at + 1)) {
    const std::size_t number = at + start.size();
    const std::size_t text = page.find("\">", number) + 2;
    EXPECT_EQ(page.substr(number, text - 2 - number), std::to_string(expected_block++));
    // A block's text is base64 of compressed bytes; Inflate undoes the compression and
    // DecodePairBlock splits the result into the three tables' values.
    const auto values = DecodePairBlock(
        Inflate(DecodeBase64(page.substr(text, page.find("</script>", text) - text))));
    for (std::size_t t = 0; t < 3; ++t) {
      tables[t].insert(tables[t].end(), values[t].begin(), values[t].end());
    }
  }
  return tables;
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte fixes the sequence length: below 0x80 one byte, 0xc2 to 0xdf two, 0xe0 to 0xef
    // three, 0xf0 to 0xf4 four; 0x80 to 0xc1 and 0xf5 and above are rejected.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xc2 && lead < 0xe0 ? 2
                               : lead >= 0xe0 && lead < 0xf0 ? 3
                               : lead >= 0xf0 && lead < 0xf5 ? 4
                                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      // Each following byte must have the form 10xxxxxx.
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(HtmlPage, NamesTravelByteForByteAndNeverAsMarkup) {
  // Names that could break a page: one that closes and opens script, entities, quotes, a tag and a
  // comment, control characters, invalid UTF-8 (0xff, 0xfe, a lone 0xc3), a byte order mark,
  // accented UTF-8, and a NUL given with an explicit length of 10 so it stays inside the string.
  const std::vector<std::string> names = {
      "plain.bin",
      "</script><script>alert(1)</script>",
      "a&amp;b \"double\" 'single' <b>bold</b> <!-- ]]>",
      "tab\there\nand a line feed",
      std::string("bad\xff\xfe\xc3"
                  ".bin"),
      std::string("\xef\xbb\xbf"
                  "bom.bin"),
      "\xc3\xbcn\xc3\xaf"
      "c\xc3\xb6"
      "d\xc3\xa9.bin",
      std::string("nul\0inside", 10),
  };
  const Report report = Read(MakeReportText(names, MixedValue));
  const std::string page = Page(report).page;
  EXPECT_EQ(PageNames(page), names);
  // The page is the page's own text around data: every element ends where it should, no byte
  // of a name stands outside base64, and the file is valid UTF-8 whatever the names are.
  EXPECT_TRUE(page.starts_with(kPageHead));
  EXPECT_TRUE(page.ends_with(kPageTail));
  const auto count = [&page](std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1)) {
      ++n;
    }
    return n;
  };
  // Equal counts of opening and closing script tags show that no name opened or closed an element
  // of its own.
  EXPECT_EQ(count("<script"), count("</script>"));
  EXPECT_EQ(count("alert(1)"), 0u);
  EXPECT_EQ(count("<b>"), 0u);
  EXPECT_TRUE(ValidUtf8(page));
  // None of the markers of the page's sources may remain in the written page.
  for (const char* marker : {"/* page.css */", "/* page.js */", "<!-- data -->"}) {
    EXPECT_EQ(count(marker), 0u) << marker;
  }
}

TEST(HtmlPage, ValuesRoundTripAcrossBlocks) {
  // 730 files: two blocks of pairs.
  const Report report = Read(MakeReportText(NumberedNames(730), MixedValue));
  // 730 files make 730 * 729 / 2 = 266085 pairs; with 262144 pairs a block, that is one full block
  // and one of 3941.
  ASSERT_EQ(PairBlockCount(report.pairs()), 2u);
  const Written written = Page(report);
  const auto tables = PageValues(written.page);
  for (const Table table : kTables) {
    const auto expected = report.table(table);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           tables[static_cast<std::size_t>(table)].begin(),
                           tables[static_cast<std::size_t>(table)].end()))
        << TableWord(table);
  }
  const std::string settings =
      Element(written.page, "type=\"application/json\" id=\"page-settings\"");
  // The default range is the whole shown scale, [0, 100000], and the shown values have 5 decimals.
  EXPECT_NE(settings.find("{\"files\":730,\"pairs\":266085,\"blocks\":2,\"blockPairs\":262144,"
                          "\"shownOne\":100000,\"shownDecimals\":5,\"clustered\":false,"
                          "\"range\":[0,100000],\"palette\":[\"#440154\","),
            std::string::npos)
      << settings;
  EXPECT_NE(settings.find(",\"#fde725\"],\"diagonal\":\"#d0d0d0\"}"), std::string::npos);
  // An unclustered page still carries the merges element, as an empty array.
  EXPECT_EQ(Element(written.page, "type=\"application/json\" id=\"page-merges\""), "[]");
  // Each file's tag as the report prints it, in the files' order.
  const std::string tags = Element(written.page, "type=\"application/json\" id=\"page-tags\"");
  // Tags are padded to the width of the largest number, three digits for 730, so file 1 prints as
  // "[  1]".
  EXPECT_TRUE(tags.starts_with("[\"[  1]\",\"[  2]\",\"[  3]\",")) << tags.substr(0, 40);
  EXPECT_NE(tags.find(",\"[ 99]\",\"[100]\","), std::string::npos);
  EXPECT_TRUE(tags.ends_with(",\"[729]\",\"[730]\"]"));
  // Written in pieces as they are made, none larger than a block's element can be (about 10
  // bytes a pair before compression, which hardly shrinks these, and 4/3 of that in base64).
  EXPECT_GE(written.pieces, 4u);
  // About 10 bytes a pair times 4/3 for base64 is about 13.3, so 14 bytes a pair bounds any single
  // piece.
  EXPECT_LT(written.largest_piece, 14 * kPairBlockPairs);
}

TEST(HtmlPage, TheSamePageWhateverTheThreads) {
  // 900 files make 404550 pairs, two blocks, so more than one thread really shares the work.
  const Report report = Read(MakeReportText(NumberedNames(900), MixedValue));
  HtmlPageOptions one;
  one.threads = 1;
  HtmlPageOptions three;
  three.threads = 3;
  EXPECT_EQ(Page(report, one).page, Page(report, three).page);
}

TEST(HtmlPage, AFailedWriteStopsThePage) {
  // A sink that fails while blocks are being made on other threads: the failure reaches the
  // caller, and nothing is written after it.
  const Report report = Read(MakeReportText(NumberedNames(1100), MixedValue));
  // 1100 files make 604450 pairs, three blocks, so workers are still making blocks when the sink
  // fails.
  ASSERT_GE(PairBlockCount(report.pairs()), 3u);
  for (const unsigned threads : {1u, 2u, 4u}) {
    HtmlPageOptions options;
    options.threads = threads;
    std::size_t pieces = 0;
    EXPECT_THROW(WriteHtmlPage(report, options,
                               [&pieces](std::string_view) {
                                 // Fails on the third piece, after the page's opening pieces and
                                 // before the last block.
                                 if (++pieces == 3) throw std::runtime_error("disk full");
                               }),
                 std::runtime_error);
    // Still 3: nothing reached the sink after it threw, whatever the number of threads.
    EXPECT_EQ(pieces, 3u);
  }
}

TEST(HtmlPage, ClusteredWithItsMergesAndARange) {
  const Report report = Read(MakeReportText(NumberedNames(4), MixedValue));
  const std::vector<Merge> merges = ClusterMerges(report.count(), report.table(Table::kOverall));
  HtmlPageOptions options;
  options.clustered = true;
  options.merges = merges;
  options.range = {95000, 100000};
  const std::string page = Page(report, options).page;
  std::string expected = "[";
  for (const Merge& merge : merges) {
    // Each merge is written as [first,second,distance_sum,pair_count]; a comma goes before every
    // merge but the first, which is known by expected holding more than "[".
    expected += (expected.size() > 1 ? ",[" : "[") + std::to_string(merge.first) + "," +
                std::to_string(merge.second) + "," + std::to_string(merge.distance_sum) + "," +
                std::to_string(merge.pair_count) + "]";
  }
  EXPECT_EQ(Element(page, "type=\"application/json\" id=\"page-merges\""), expected + "]");
  const std::string settings = Element(page, "type=\"application/json\" id=\"page-settings\"");
  EXPECT_NE(settings.find("\"clustered\":true,\"range\":[95000,100000]"), std::string::npos);
}

TEST(HtmlPage, EmptyAndOneFileReports) {
  // With 0 or 1 files there are no pairs and so no pair elements; clustered with no merges is
  // accepted here, unlike the three-file report below.
  for (const std::size_t count : {0u, 1u}) {
    const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
    HtmlPageOptions options;
    options.clustered = true;
    const std::string page = Page(report, options).page;
    EXPECT_NE(page.find("\"files\":" + std::to_string(count) + ",\"pairs\":0,\"blocks\":0"),
              std::string::npos);
    EXPECT_EQ(page.find("class=\"page-pairs\""), std::string::npos);
    EXPECT_EQ(PageNames(page), report.names);
  }
}

TEST(HtmlPage, RefusesRangesAndMergesThatDoNotFit) {
  const Report report = Read(MakeReportText(NumberedNames(3), MixedValue));
  const std::vector<Merge> merges = ClusterMerges(3, report.table(Table::kOverall));
  const std::vector<Merge> too_few(merges.begin(), merges.begin() + 1);
  // File 3 lies outside a report of files 0 to 2, so the second merge does not fit.
  const std::vector<Merge> outside = {{0, 1, 5, 1}, {0, 3, 5, 2}};
  const std::vector<Merge> merged_away = {{0, 1, 5, 1}, {1, 2, 5, 1}};  // 1 is in 0's cluster
  const struct {
    ColourRange range;
    bool clustered;
    std::span<const Merge> merges;
  } cases[] = {
      {{50000, 50000}, false, {}},         {{60000, 50000}, false, {}},
      {{0, kShownOne + 1}, false, {}},     {{0, kShownOne}, true, {}},
      {{0, kShownOne}, true, too_few},     {{0, kShownOne}, true, outside},
      {{0, kShownOne}, true, merged_away},
  };
  for (const auto& c : cases) {
    HtmlPageOptions options;
    options.range = c.range;
    options.clustered = c.clustered;
    options.merges = c.merges;
    std::string page;
    EXPECT_THROW(WriteHtmlPage(report, options, [&page](std::string_view text) { page += text; }),
                 std::invalid_argument);
    // The page stays empty, so the options are refused before the first piece reaches the sink.
    EXPECT_EQ(page, "");
  }
}

}  // namespace
