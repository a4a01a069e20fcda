// The I/O description file "gpio.xml" read for one module, sub-module and
// firmware version, from fixture files written by the tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GpioDescription.h"
#include "QvGPIOLookUp.h"

namespace {

using Names = GpioDescription::Names;
using Items = std::vector<std::string>;

// The process ID in the file name keeps tests that run side by side in separate processes from
// overwriting each other's fixture.
struct GpioFile : ::testing::Test {
  void SetUp() override {
    file = std::filesystem::temp_directory_path() / ("gpio_" + std::to_string(::getpid()) + ".xml");
  }
  void TearDown() override { std::filesystem::remove(file); }
  Names Read(const std::string& body, uint8_t module = 3, uint8_t subModule = 0, uint8_t major = 3,
             uint8_t minor = 14) {
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before Read opens it. Each call replaces the previous content.
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<gpio>\n" << body << "\n</gpio>\n";
    return GpioDescription::Read(file.string(), {module, subModule, major, minor});
  }
  // Trailing empty labels are dropped so that a test can name just the filled positions; an empty
  // label between two filled ones stays.
  static Items Input(const Names& names, int input) {
    Items items(names.labels[input].begin(), names.labels[input].end());
    while (!items.empty() && items.back().empty()) items.pop_back();
    return items;
  }
  std::filesystem::path file;
};

// Three definitions of input 0 apply here: the default, the one of module 3 and the one of version
// 3.2. The last of them in the file gives the labels.
TEST_F(GpioFile, TheDefinitionsThatApplyToTheFirmwareWinInFileOrder) {
  const Names names = Read(R"(<labels>
    <default><input id="0"><item>d0</item><item>d1</item></input></default>
    <module id="3">
      <input id="0"><item>m0</item></input>
      <version version="3.2"><input id="0"><item>v32a</item><item>v32b</item></input></version>
      <version version="3.20"><input id="0"><item>v320</item></input></version>
    </module>
    <module id="4"><input id="0"><item>other module</item></input></module>
  </labels>)");
  EXPECT_TRUE(names.labelsLoaded);
  // 3.2 is 3.002, below 3.014; 3.20 is 3.020, above it.
  EXPECT_EQ(Input(names, 0), (Items{"v32a", "v32b"}));
}

TEST_F(GpioFile, AliasesItemsAndMalformedParts) {
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += "<item>i" + std::to_string(i) + "</item>";
  const Names names = Read(R"(<aliases><default>
      <alias name="A">Alpha</alias><alias name="E"></alias><alias>no name</alias>
    </default></aliases>
    <labels>
      <default>
        <input id="0"><item>A</item><item>E</item></input>
        <input id="1"><item>1a</item><item>1b</item><item>1c</item><item>1d</item><item>1e</item></input>
        <input id="8"><item>eight</item></input>
        <input id="-1"><item>minus</item></input>
        <input id="2">)" + seventeen +
                               R"(</input>
        <sub_module id="5"><input id="3"><item>sub 5</item></input></sub_module>
        <sub_module id="6"><input id="3"><item>sub 6</item></input></sub_module>
      </default>
      <module id="3"><input id="1"><item>x</item><item>y</item><item>z</item></input></module>
      <module><input id="4"><item>no id</item></input></module>
      <module id="3"><version><input id="5"><item>no version</item></input></version></module>
    </labels>)",
                           3, 5);
  EXPECT_EQ(names.aliases.at("A"), "Alpha");
  // An alias replaces the item that names it. Alias E has an empty text, so its item keeps the
  // name E.
  EXPECT_EQ(Input(names, 0), (Items{"Alpha", "E"}));
  // The module's three items replace the default's five as a whole: 1d and 1e do not show through
  // behind them.
  EXPECT_EQ(Input(names, 1), (Items{"x", "y", "z"}));  // positions 3 to 15 empty
  EXPECT_EQ(names.labels[2][15], "i15");               // a seventeenth item is not taken
  // The file was read for sub-module 5, so the block of sub-module 6, though later in the file, is
  // passed over.
  EXPECT_EQ(Input(names, 3), (Items{"sub 5"}));
  // A module without an id and a version without a version number apply to no device, so inputs 4
  // and 5 get nothing.
  EXPECT_TRUE(Input(names, 4).empty());
  EXPECT_TRUE(Input(names, 5).empty());
  // The ids 8 and -1 lie outside the inputs 0 to 7; their items must not turn up under another
  // input either.
  for (int input = 0; input < 8; ++input) {
    for (const std::string& label : names.labels[input]) {
      EXPECT_NE(label, "eight");
      EXPECT_NE(label, "minus");
    }
  }
}

TEST_F(GpioFile, WithoutADefaultOrAFileThereAreNoLabels) {
  const Names names = Read(R"(<labels><module id="3"><input id="0"><item>m0</item></input></module></labels>)");
  // The module block matches, yet without a default block nothing counts as loaded and m0 is not
  // taken.
  EXPECT_FALSE(names.labelsLoaded);
  EXPECT_TRUE(Input(names, 0).empty());
  std::filesystem::remove(file);
  EXPECT_FALSE(GpioDescription::Read(file.string(), {3, 0, 3, 14}).labelsLoaded);
  std::ofstream(file) << "<gpio><labels>";  // not well-formed
  EXPECT_FALSE(GpioDescription::Read(file.string(), {3, 0, 3, 14}).labelsLoaded);
}

TEST_F(GpioFile, ThePageListsTheNamesOrItsBuiltInEntriesStartingOnTheDevicesSource) {
  QvGPIOLookUp page(nullptr);
  page.m_moduleId = 3;
  page.m_versionMajor = 3;
  page.m_versionMinor = 14;
  page.m_deviceSource[0] = 1;
  page.m_deviceSource[6] = 1;  // past the one built-in entry of input 6
  // The fixture has not been written yet, so this read finds no file and the page falls back to
  // its built-in entries.
  page.ReadDescription(file.string());
  EXPECT_EQ(page.ListItems(0), (Items{"GPIO Input 0", "CameraLink Frame Valid"}));
  // The device's source is an index into the list: 1 is the second entry of input 0, while input 6
  // has just index 0 and so starts with no selection.
  EXPECT_EQ(page.InitialSelection(0), 1);
  EXPECT_EQ(page.InitialSelection(6), -1);
  std::ofstream(file) << "<gpio><labels><default><input id=\"0\"><item>a</item><item></item><item>c</item>"
                         "</input></default></labels></gpio>";
  page.ReadDescription(file.string());
  // The empty middle item is left out of the list.
  EXPECT_EQ(page.ListItems(0), (Items{"a", "c"}));
  // Once names are loaded, an input without any lists nothing; the built-in entries do not fill
  // in.
  EXPECT_TRUE(page.ListItems(1).empty());
}

TEST(LookUpProgram, EveryBareLineFeedGetsItsCarriageReturn) {
  EXPECT_EQ(QvGPIOLookUp::ToCrLf("\nQ0=I0"), "\r\nQ0=I0");
  EXPECT_EQ(QvGPIOLookUp::ToCrLf("Q\nQ0=I0"), "Q\r\nQ0=I0");
  EXPECT_EQ(QvGPIOLookUp::ToCrLf("Q0=I0\nQ1=I1\n"), "Q0=I0\r\nQ1=I1\r\n");
  // A line feed that already follows a carriage return is left alone, so converting a program
  // twice does no harm.
  EXPECT_EQ(QvGPIOLookUp::ToCrLf("Q0=I0\r\nQ1=I1"), "Q0=I0\r\nQ1=I1");
  EXPECT_TRUE(QvGPIOLookUp::IsValidProgram("Q0=I0\r\nQ1=I1"));
  EXPECT_FALSE(QvGPIOLookUp::IsValidProgram("Q0=(I0"));
}

}  // namespace
