// QvXMLDocument: loading, the cursor, typed reads and writes with their
// refusal texts, deleting, writing back and the read-only refusal.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QvResultCode.h"
#include "QvXMLDocument.h"

namespace fs = std::filesystem;

namespace {

// Fixture that gives each test an empty folder of its own and removes it afterwards. The static
// helpers turn the document's out-parameter calls into return values, so a name or message can be
// compared inside a single expectation.
class XmlDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes that run side by side out of
    // each other's folders. The id can be reused later, so SetUp clears the folder before creating
    // it.
    folder = fs::temp_directory_path() / ("qv-xml-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The error_code overloads keep cleanup from throwing. Only one test creates locked.xml, so in
    // the others the permission change fails and that failure is meant to be dropped.
    std::error_code ignored;
    fs::permissions(folder / "locked.xml", fs::perms::owner_all, ignored);
    fs::remove_all(folder, ignored);
  }
  // Binary mode keeps the bytes exactly as given, which the byte-for-byte comparisons rely on. The
  // temporary stream is destroyed at the end of its statement, so the file is flushed and closed
  // before the path is handed to a document. An empty text still creates an empty file.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Call this straight after the refused operation, since it returns whatever error the document
  // holds at that moment.
  static std::string Message(const QvXMLDocument& document) {
    QvErrorInfo info;
    document.GetErrorInfo(&info);
    return info.Message;
  }
  static std::string Name(const QvXMLDocument& document) {
    std::string name;
    document.GetName(name);
    return name;
  }
  fs::path folder;
};

// The text is built for the lookups below. The id "2" sits on both a port and a camera, so an
// attribute search must match the element name too, while speed and packet occur once and can be
// found by name alone. The line breaks and indentation become text nodes between the elements,
// which cursor moves have to step over.
const char* const kIndented =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<devices>\n"
    "  <camera id=\"1\" name=\"left\">\n"
    "    <port id=\"2\">\n"
    "      <speed>9600</speed>\n"
    "    </port>\n"
    "  </camera>\n"
    "  <camera id=\"2\" name=\"right\">\n"
    "    <packet>1440</packet>\n"
    "  </camera>\n"
    "</devices>\n";

TEST_F(XmlDocument, SiblingAndChildMovesSkipTheIndentation) {
  QvXMLDocument document(Write("d.xml", kIndented));
  ASSERT_EQ(document.LoadDocument(), 0u);
  EXPECT_EQ(Name(document), "devices");

  ASSERT_EQ(document.GotoFirstChild(), 0u);
  std::string id;
  document.GetAttribute("id", id);
  EXPECT_EQ(id, "1");
  // The node before the first camera is indentation text, not an element, so the move is refused
  // rather than landing on it.
  EXPECT_EQ(document.GotoPreviousElement(), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(document), "There is no element previous to \"camera\".");
  ASSERT_EQ(document.GotoNextElement(), 0u);
  document.GetAttribute("id", id);
  EXPECT_EQ(id, "2");
  EXPECT_EQ(document.GotoNextElement(), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(document), "There is no element after \"camera\".");
  document.GetAttribute("id", id);
  EXPECT_EQ(id, "2");  // the cursor stayed

  // The last node inside the second camera is the line break after packet, so reaching packet
  // means stepping backwards over that text.
  ASSERT_EQ(document.GotoLastChild(), 0u);
  EXPECT_EQ(Name(document), "packet");
  EXPECT_EQ(document.GotoFirstChild(), QV_RESULT_NOT_FOUND);  // holds only a value
  EXPECT_EQ(Message(document), "There is no child element to \"packet\".");
  EXPECT_EQ(document.GotoLastChild(), QV_RESULT_NOT_FOUND);
  // Goes up from packet to the second camera, then back across the indentation to the first one,
  // which covers skipping in the backward direction.
  ASSERT_EQ(document.GotoParentElement(), 0u);
  ASSERT_EQ(document.GotoPreviousElement(), 0u);
  document.GetAttribute("id", id);
  EXPECT_EQ(id, "1");
}

TEST_F(XmlDocument, TheRootHasNoParentAndNoValue) {
  QvXMLDocument document(Write("d.xml", kIndented));
  ASSERT_EQ(document.LoadDocument(), 0u);
  EXPECT_EQ(document.GotoParentElement(), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(document), "Top-level element does not have a parent element");
  std::string value;
  // The root refuses a value read whatever the target type. The int overload must also leave its
  // argument alone, which the preset 5 makes visible.
  EXPECT_EQ(document.GetValue(value), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(document), "Top-level element does not have a value");
  int number = 5;
  EXPECT_EQ(document.GetValue(number), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(number, 5);
  // Deleting the root is refused, and the cursor stays on it.
  EXPECT_EQ(document.DeleteElement(), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Name(document), "devices");
  EXPECT_EQ(document.GotoElement("speed"), 0u);  // nothing was removed
}

TEST_F(XmlDocument, GotoElementAtAnyDepthAndByAttributeAmongChildren) {
  QvXMLDocument document(Write("d.xml", kIndented));
  ASSERT_EQ(document.LoadDocument(), 0u);
  // The name-only search goes down to any depth: speed lies three levels below the root. It moves
  // the cursor onto the element, so the unnamed GetValue that follows reads 9600 from there.
  ASSERT_EQ(document.GotoElement("speed"), 0u);
  unsigned int speed = 0;
  EXPECT_EQ(document.GetValue(speed), 0u);
  EXPECT_EQ(speed, 9600u);

  // A second document is used because the first one's cursor now rests on speed, which has nothing
  // below it to search.
  QvXMLDocument again(Write("e.xml", kIndented));
  ASSERT_EQ(again.LoadDocument(), 0u);
  EXPECT_EQ(again.GotoElement("missing"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(again), "Element \"missing\" does not exists.");
  // When no element has the name at all, the message is the plain one, even though an attribute
  // was asked for. The longer text with the attribute is for a name that exists while no child of
  // the cursor matches, as with port below.
  EXPECT_EQ(again.GotoElement("missing", "id", "2"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(again), "Element \"missing\" does not exists.");
  // The port is a grandchild of the root: not found from there.
  EXPECT_EQ(again.GotoElement("port", "id", "2"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(again), "Element \"port\" with attribute \"id\"=\"2\" does not exists.");
  EXPECT_EQ(again.GotoElement("camera", "name", "Right"), QV_RESULT_NOT_FOUND);  // case counts
  ASSERT_EQ(again.GotoElement("camera", "name", "right"), 0u);
  std::string id;
  again.GetAttribute("id", id);
  EXPECT_EQ(id, "2");
  // The cursor is on the second camera, whose only child element is packet. Its siblings are out
  // of reach until the cursor returns to the parent, after which camera and then port are found
  // one level at a time.
  ASSERT_EQ(again.GotoElement("camera", "id", "2"), QV_RESULT_NOT_FOUND);  // not below the cursor
  ASSERT_EQ(again.GotoParentElement(), 0u);
  ASSERT_EQ(again.GotoElement("camera", "id", "1"), 0u);
  ASSERT_EQ(again.GotoElement("port", "id", "2"), 0u);
}

TEST_F(XmlDocument, NamedValueReadsKeepTheCursor) {
  QvXMLDocument document(Write("d.xml", kIndented));
  ASSERT_EQ(document.LoadDocument(), 0u);
  unsigned short packet = 0;
  // A named read searches below the cursor at any depth, here devices, camera, packet, and leaves
  // the cursor where it was.
  EXPECT_EQ(document.GetValue("packet", packet), 0u);
  EXPECT_EQ(packet, 1440);
  EXPECT_EQ(Name(document), "devices");
  std::string text;
  EXPECT_EQ(document.GetValue("absent", text), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(Message(document), "Element \"absent\" does not exists.");
  char small = 0;
  // This read fails late: speed is found, but 9600 does not fit a char. The cursor has to be back
  // on devices on this path as well, not only after success or a missing element.
  EXPECT_EQ(document.GetValue("speed", small), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"speed\" must be within -128 to 127.");
  EXPECT_EQ(Name(document), "devices");
}

TEST_F(XmlDocument, TypedAttributeReads) {
  QvXMLDocument document(Write("a.xml", "<r/>"));
  // CreateDocument supplies the root, so the file's own content is not loaded and each attribute
  // text below comes from SetAttribute.
  ASSERT_EQ(document.CreateDocument("r"), 0u);

  // A missing attribute reads like an empty text. For a number that is 0 with success, but a
  // Boolean has no reading for empty text, so it is refused and the flag keeps its old value.
  unsigned long absentNumber = 7;
  EXPECT_EQ(document.GetAttribute("absent", absentNumber), 0u);
  EXPECT_EQ(absentNumber, 0u);
  bool flag = true;
  EXPECT_EQ(document.GetAttribute("absent", flag), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Attribute \"absent\" must be a Boolean value");
  EXPECT_TRUE(flag);

  struct Case {
    const char* text;
    const char* message;  // null: accepted
  };
  // Writes the text to attribute v and reads it back in the type of the sample. The sample doubles
  // as a marker: on a refusal the variable must still hold it, and in accepted cases it differs
  // from the expected value, so a read that stores nothing is noticed. The expected argument is
  // unused when a message is given.
  auto check = [&](const char* type, auto sample, const Case& c, auto expected) {
    document.SetAttribute("v", c.text);
    decltype(sample) value = sample;
    uint32_t result = document.GetAttribute("v", value);
    if (c.message) {
      EXPECT_EQ(result, QV_RESULT_INVALID_ARGUMENT) << type << " " << c.text;
      EXPECT_EQ(Message(document), c.message) << type << " " << c.text;
      EXPECT_EQ(value, sample) << "written on failure: " << type << " " << c.text;
    } else {
      EXPECT_EQ(result, 0u) << type << " " << c.text;
      EXPECT_EQ(value, expected) << type << " " << c.text;
    }
  };
  // Two checks run in order, first the characters and then the range. "300" and "-1" are
  // well-formed numbers and get the range text, while "x" gets the text about integers.
  check("uchar", static_cast<unsigned char>(9), {"300", "Attribute \"v\" must have a value within 0 to 255."}, 0);
  check("uchar", static_cast<unsigned char>(9), {"-1", "Attribute \"v\" must have a value within 0 to 255."}, 0);
  check("uchar", static_cast<unsigned char>(9), {"255", nullptr}, 255);
  check("uchar", static_cast<unsigned char>(9), {"x", "Attribute \"v\" must be an unsigned long integer value"}, 0);
  check("char", static_cast<char>(9), {"-128", nullptr}, -128);
  check("char", static_cast<char>(9), {"128", "Attribute \"v\" must have a value within -128 to 127."}, 0);
  check("char", static_cast<char>(9), {"1.5", "Attribute \"v\" must be a long integer value"}, 0);
  check("short", static_cast<short>(9), {"-40000", "Attribute \"v\" must have a value within -37768 to 32767."}, 0);
  check("short", static_cast<short>(9), {"-32768", nullptr}, -32768);
  check("ushort", static_cast<unsigned short>(9), {"65536", "Attribute \"v\" must have a value within 0 to 65535."}, 0);
  check("int", 9, {"-2147483648", nullptr}, INT32_MIN);
  // Unlike char and short, int has no range refusal: 4294967295 is taken as 32 bits and becomes
  // -1.
  check("int", 9, {"4294967295", nullptr}, -1);
  check("int", 9, {" 1", "Attribute \"v\" must be a long integer value"}, 0);
  // Digits and minus signs pass the character check wherever they stand, and conversion then stops
  // at the first place that no longer fits, so "12-3" gives 12. An empty text and a lone "-" give
  // 0, while a plus sign or a leading space is refused outright.
  check("long", 9L, {"12-3", nullptr}, 12L);
  check("long", 9L, {"", nullptr}, 0L);
  check("long", 9L, {"-", nullptr}, 0L);
  check("long", 9L, {"+1", "Attribute \"v\" must be a long integer value"}, 0L);
  // Unsigned long is held to 32 bits even where the type is wider. "-1" becomes 4294967295, and
  // 4294967296 wraps round to 0.
  check("ulong", 9UL, {"4294967295", nullptr}, 4294967295UL);
  check("ulong", 9UL, {"-1", nullptr}, 4294967295UL);
  check("ulong", 9UL, {"4294967296", nullptr}, 0UL);  // modulo 2^32
  check("uint", 9u, {"0x10", "Attribute \"v\" must be an unsigned long integer value"}, 0u);
  // The floating point check works the same way, with digits, dots and minus signs let through:
  // "1.2.3" stops at the second dot and gives 1.2. Letters and plus signs are refused, which rules
  // out exponents and "inf".
  check("double", 9.0, {"1.5", nullptr}, 1.5);
  check("double", 9.0, {"-.25", nullptr}, -0.25);
  check("double", 9.0, {"1.2.3", nullptr}, 1.2);
  check("double", 9.0, {"", nullptr}, 0.0);
  check("double", 9.0, {"1e+010", "Attribute \"v\" must be a floating point value"}, 0.0);
  check("float", 9.0f, {"0.5", nullptr}, 0.5f);
  check("float", 9.0f, {"inf", "Attribute \"v\" must be a floating point value"}, 0.0f);
  // Exactly four spellings count: 1, 0, true and false. Case matters and surrounding blanks are
  // not trimmed.
  check("bool", false, {"1", nullptr}, true);
  check("bool", true, {"false", nullptr}, false);
  check("bool", true, {"0", nullptr}, false);
  check("bool", false, {"true", nullptr}, true);
  check("bool", false, {"True", "Attribute \"v\" must be a Boolean value"}, false);
  check("bool", false, {"true ", "Attribute \"v\" must be a Boolean value"}, false);
}

TEST_F(XmlDocument, TypedValueReads) {
  QvXMLDocument document(Write("a.xml", "<r/>"));
  ASSERT_EQ(document.CreateDocument("r"), 0u);
  ASSERT_EQ(document.CreateElement("v"), 0u);
  // Replaces the text of the element under the cursor and reads it back in the type of the
  // variable passed. It depends on the cursor staying on v.
  auto read = [&](const char* text, auto& value) {
    document.SetValue(text);
    return document.GetValue(value);
  };
  double d = 0;
  EXPECT_EQ(read("1.5e3", d), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"v\" must be a floating poing value.");
  EXPECT_EQ(read("1.5", d), 0u);
  EXPECT_EQ(d, 1.5);
  // The value readers apply the same character and range checks as the attribute readers but have
  // messages of their own, naming an element and ending in a full stop.
  short s = 0;
  EXPECT_EQ(read("40000", s), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"v\" must be within -32768 to 32767.");
  unsigned short us = 0;
  EXPECT_EQ(read("70000", us), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"v\" must be within 0 to 65535.");
  unsigned char uc = 0;
  EXPECT_EQ(read("256", uc), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"v\" must be within 0 to 255.");
  EXPECT_EQ(read("a", uc), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"v\" must be an unsigned long integer value.");
  long l = 0;
  EXPECT_EQ(read("1 2", l), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"v\" must be a long integer value.");
  bool b = false;
  EXPECT_EQ(read("yes", b), QV_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Message(document), "Element \"v\" must be a Boolean value.");
  float f = 0;
  EXPECT_EQ(read("2.25", f), 0u);
  EXPECT_EQ(f, 2.25f);

  // An element with no text reads as the empty text.
  ASSERT_EQ(document.CreateElement("empty"), 0u);
  // The variables start out non-empty and non-zero so that a read which returns success without
  // storing anything would show.
  std::string text = "x";
  EXPECT_EQ(document.GetValue(text), 0u);
  EXPECT_EQ(text, "");
  int i = 4;
  EXPECT_EQ(document.GetValue(i), 0u);
  EXPECT_EQ(i, 0);
}

TEST_F(XmlDocument, WrittenTexts) {
  QvXMLDocument document(Write("a.xml", "<r/>"));
  ASSERT_EQ(document.CreateDocument("r"), 0u);
  struct {
    // Each row is a lambda without captures, so it converts to a plain function pointer. The
    // argument's type inside it selects the SetAttribute overload under test.
    uint32_t (*set)(QvXMLDocument&);
    const char* text;
  } cases[] = {
      {[](QvXMLDocument& d) { return d.SetAttribute("v", static_cast<char>(-5)); }, "-5"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", static_cast<unsigned char>(200)); }, "200"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", static_cast<short>(-32768)); }, "-32768"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", static_cast<unsigned short>(65535)); }, "65535"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", -7); }, "-7"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", 4294967295u); }, "4294967295"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", -1L); }, "-1"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", 4294967295UL); }, "4294967295"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", 4294967301L); }, "5"},  // 32-bit long
      {[](QvXMLDocument& d) { return d.SetAttribute("v", 0.1f); }, "0.1"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", 1234567.0); }, "1.23457e+06"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", 0.5); }, "0.5"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", 1e-7); }, "1e-07"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", true); }, "true"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", false); }, "false"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", "literal"); }, "literal"},
      {[](QvXMLDocument& d) { return d.SetAttribute("v", std::string("a&b<c\"")); }, "a&b<c\""},
  };
  // Every row overwrites the same attribute and compares the raw text. Longs are cut to 32 bits,
  // so 4294967301, which is 4294967296 + 5, is written as 5. Floating point values keep six
  // significant digits, so 1234567.0 becomes 1.23457e+06, and trailing zeros are dropped.
  for (const auto& c : cases) {
    ASSERT_EQ(c.set(document), 0u) << c.text;
    std::string text;
    document.GetAttribute("v", text);
    EXPECT_EQ(text, c.text);
  }
  ASSERT_EQ(document.CreateElement("flag"), 0u);
  ASSERT_EQ(document.SetValue(true), 0u);
  std::string text;
  document.GetValue(text);
  EXPECT_EQ(text, "true");
  ASSERT_EQ(document.SetValue(static_cast<char>(65)), 0u);  // a number, not "A"
  document.GetValue(text);
  EXPECT_EQ(text, "65");
}

TEST_F(XmlDocument, CreateElementWithAndWithoutValue) {
  QvXMLDocument document(Write("a.xml", "<r/>"));
  ASSERT_EQ(document.CreateDocument("settings"), 0u);
  // With a value, CreateElement appends a child and leaves the cursor on the parent, so size, name
  // and gain become siblings without any move in between. Without a value, as with channels
  // further down, the cursor moves into the new element.
  ASSERT_EQ(document.CreateElement("size", 12), 0u);
  EXPECT_EQ(Name(document), "settings");
  ASSERT_EQ(document.CreateElement("name", "cam"), 0u);
  ASSERT_EQ(document.CreateElement("gain", 1.5), 0u);
  EXPECT_EQ(Name(document), "settings");
  int size = 0;
  EXPECT_EQ(document.GetValue("size", size), 0u);
  EXPECT_EQ(size, 12);
  ASSERT_EQ(document.GotoLastChild(), 0u);
  EXPECT_EQ(Name(document), "gain");
  // The text 1.5 is a child node of gain, but only elements count here.
  EXPECT_FALSE(document.HasChildElements());
  ASSERT_EQ(document.GotoParentElement(), 0u);
  EXPECT_TRUE(document.HasChildElements());

  ASSERT_EQ(document.CreateElement("channels"), 0u);
  EXPECT_EQ(Name(document), "channels");
  EXPECT_FALSE(document.HasChildElements());
  ASSERT_EQ(document.CreateElement("channel"), 0u);
  ASSERT_EQ(document.SetAttribute("id", 0), 0u);
  ASSERT_EQ(document.GotoParentElement(), 0u);
  EXPECT_TRUE(document.HasChildElements());
  // A first child that is an element keeps its place: the value goes nowhere.
  ASSERT_EQ(document.SetValue("ignored"), 0u);
  ASSERT_EQ(document.GotoFirstChild(), 0u);
  EXPECT_EQ(Name(document), "channel");

  ASSERT_EQ(document.SetName("renamed"), 0u);  // the DOM leaves element names alone
  EXPECT_EQ(Name(document), "channel");
  // Removing an attribute that is not there counts as success, so callers need not test for it
  // first.
  EXPECT_EQ(document.RemoveAttribute("absent"), 0u);
  EXPECT_EQ(document.RemoveAttribute("id"), 0u);
  // A removed attribute reads as empty text, and the preset "x" shows that the string really was
  // cleared.
  std::string id = "x";
  document.GetAttribute("id", id);
  EXPECT_EQ(id, "");
}

TEST_F(XmlDocument, PrettyPrintedSaveAndReload) {
  std::string file = Write("saved.xml", "");
  {
    // The inner block ends this document's life before the file is read again, so everything
    // checked afterwards comes from disk.
    QvXMLDocument document(file);
    ASSERT_EQ(document.CreateDocument("config"), 0u);
    ASSERT_EQ(document.CreateElement("camera"), 0u);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "d"
    // would otherwise become part of it. The two escaped bytes are one UTF-8 character.
    document.SetAttribute("name",
                          "Kamera S\xc3\xbc"
                          "d");
    document.SetAttribute("ratio", 0.75f);
    document.CreateElement("packet", 1440u);
    document.CreateElement("master", true);
    document.CreateElement("offset", static_cast<short>(-12));
    ASSERT_EQ(document.WriteToFile(), 0u);
  }
  std::string text = Read(file);
  // The root of a built document declares a namespace made from the file's URL. The elements below
  // it must not carry an empty declaration to cancel it, which is what the last search rules out.
  EXPECT_NE(text.find("<config xmlns=\"file://" + file + "\">\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  <camera name=\"Kamera S\xc3\xbc"
                      "d\" ratio=\"0.75\">\n    <packet>1440</packet>\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("xmlns=\"\""), std::string::npos) << text;

  QvXMLDocument reloaded(file);
  ASSERT_EQ(reloaded.LoadDocument(), 0u);
  ASSERT_EQ(reloaded.GotoElement("camera"), 0u);
  std::string name;
  reloaded.GetAttribute("name", name);
  EXPECT_EQ(name,
            "Kamera S\xc3\xbc"
            "d");
  float ratio = 0;
  EXPECT_EQ(reloaded.GetAttribute("ratio", ratio), 0u);
  EXPECT_EQ(ratio, 0.75f);
  unsigned long packet = 0;
  bool master = false;
  short offset = 0;
  EXPECT_EQ(reloaded.GetValue("packet", packet), 0u);
  EXPECT_EQ(reloaded.GetValue("master", master), 0u);
  EXPECT_EQ(reloaded.GetValue("offset", offset), 0u);
  EXPECT_EQ(packet, 1440u);
  EXPECT_TRUE(master);
  EXPECT_EQ(offset, -12);
  // Writing a loaded file back gives the same bytes.
  ASSERT_EQ(reloaded.WriteToFile(), 0u);
  // The loaded tree already contains its indentation as text nodes, so writing it must not indent
  // a second time.
  EXPECT_EQ(Read(file), text);
  // Elements added to a loaded file carry no namespace declaration.
  ASSERT_EQ(reloaded.CreateElement("extra", 5), 0u);
  ASSERT_EQ(reloaded.WriteToFile(), 0u);
  EXPECT_NE(Read(file).find("<extra>5</extra>"), std::string::npos) << Read(file);
  EXPECT_EQ(Read(file).find("xmlns=\"\""), std::string::npos) << Read(file);
}

TEST_F(XmlDocument, PrefixesNeedNoDeclaration) {
  // The prefix is bound to nothing, so the file loads only if names are taken as written. The
  // lookup likewise uses the whole name, prefix included.
  QvXMLDocument document(Write("p.xml", "<cfg:root><cfg:item>3</cfg:item></cfg:root>"));
  ASSERT_EQ(document.LoadDocument(), 0u);
  int item = 0;
  EXPECT_EQ(document.GetValue("cfg:item", item), 0u);
  EXPECT_EQ(item, 3);
}

TEST_F(XmlDocument, DeleteTakesTheIndentationAfterTheElement) {
  std::string file = Write("d.xml", kIndented);
  QvXMLDocument document(file);
  ASSERT_EQ(document.LoadDocument(), 0u);
  ASSERT_EQ(document.GotoElement("camera", "id", "1"), 0u);
  // The text node after the removed camera goes with it, and the one before it then serves as the
  // indentation of the second camera. Otherwise two runs of whitespace would remain and a blank
  // line would appear in the output. The cursor moves to the parent.
  ASSERT_EQ(document.DeleteElement(), 0u);
  EXPECT_EQ(Name(document), "devices");
  ASSERT_EQ(document.GotoFirstChild(), 0u);
  std::string id;
  document.GetAttribute("id", id);
  EXPECT_EQ(id, "2");
  EXPECT_EQ(document.GotoPreviousElement(), QV_RESULT_NOT_FOUND);  // only one text node before it
  ASSERT_EQ(document.WriteToFile(), 0u);
  // The declaration line is produced anew on writing and gains a standalone entry. Everything
  // below it keeps the bytes of the original text.
  EXPECT_EQ(Read(file),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
            "<devices>\n"
            "  <camera id=\"2\" name=\"right\">\n"
            "    <packet>1440</packet>\n"
            "  </camera>\n"
            "</devices>\n");
}

TEST_F(XmlDocument, DeleteInABuiltDocumentKeepsTheNextElement) {
  QvXMLDocument document(Write("a.xml", ""));
  ASSERT_EQ(document.CreateDocument("r"), 0u);
  // A document built in memory has no whitespace between its elements, so the node after a is the
  // element b itself. Deleting may take the following node only when it is text, or b would vanish
  // too.
  document.CreateElement("a", 1);
  document.CreateElement("b", 2);
  ASSERT_EQ(document.GotoElement("a"), 0u);
  ASSERT_EQ(document.DeleteElement(), 0u);
  int b = 0;
  EXPECT_EQ(document.GetValue("b", b), 0u);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(document.GotoElement("a"), QV_RESULT_NOT_FOUND);
}

TEST_F(XmlDocument, ReadOnlyFileIsNotWrittenOver) {
  std::string file = Write("locked.xml", kIndented);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  QvXMLDocument document(file);
  ASSERT_EQ(document.LoadDocument(), 0u);
  // The edit makes the tree in memory differ from the file, so if the write went through, the
  // final comparison would show it.
  document.GotoFirstChild();
  document.DeleteElement();
  EXPECT_EQ(document.WriteToFile(), QV_RESULT_FILE_ERROR);
  EXPECT_EQ(Message(document), "Cannot write over read-only file!");
  EXPECT_EQ(Read(file), kIndented);
}

TEST_F(XmlDocument, FileUrlWritesToThePath) {
  std::string path = (folder / "url.xml").string();
  // The path is absolute, so the prefix alone makes a full file URL. The file does not exist yet:
  // the write has to create it at the plain path, which is then read without the prefix.
  QvXMLDocument document("file://" + path);
  ASSERT_EQ(document.CreateDocument("r"), 0u);
  document.CreateElement("x", 1);
  ASSERT_EQ(document.WriteToFile(), 0u);
  EXPECT_NE(Read(path).find("<x>1</x>"), std::string::npos);
  QvXMLDocument again("file://" + path);
  EXPECT_EQ(again.LoadDocument(), 0u);
  int x = 0;
  EXPECT_EQ(again.GetValue("x", x), 0u);
  EXPECT_EQ(x, 1);
}

TEST_F(XmlDocument, OverwriteKeepsThePermissions) {
  std::string file = Write("p.xml", kIndented);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  QvXMLDocument document(file);
  ASSERT_EQ(document.LoadDocument(), 0u);
  ASSERT_EQ(document.WriteToFile(), 0u);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and keeps only the permission bits, so the result can be
  // compared with 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The folder held one file before the write and must hold one after it, so any helper file used
  // while writing has to be gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no stray files
}

TEST_F(XmlDocument, MissingBrokenAndRemoteFilesGiveNoDocument) {
  QvXMLDocument missing((folder / "none.xml").string());
  EXPECT_EQ(missing.LoadDocument(), QV_RESULT_CANNOT_OPEN_FILE);
  EXPECT_EQ(Message(missing), "Could not open the file ");

  QvXMLDocument broken(Write("broken.xml", "<a><b></a>"));
  uint32_t result = broken.LoadDocument();
  // Either code is accepted for malformed text. What matters is that no half-read document stays
  // behind, which the failing GetName shows.
  EXPECT_TRUE(result == QV_RESULT_CANNOT_OPEN_FILE || result == QV_RESULT_UNEXPECTED_EXCEPTION) << result;
  std::string name;
  EXPECT_NE(broken.GetName(name), 0u);

  QvXMLDocument remote("http://127.0.0.1:9/devices.xml");
  EXPECT_EQ(remote.LoadDocument(), QV_RESULT_CANNOT_OPEN_FILE);

  // A failed load releases the document held before.
  std::string file = Write("ok.xml", kIndented);
  // The file is removed between two loads of the same object. If the old tree survived the failed
  // load, WriteToFile could bring the deleted file back from it.
  QvXMLDocument reused(file);
  ASSERT_EQ(reused.LoadDocument(), 0u);
  fs::remove(file);
  EXPECT_EQ(reused.LoadDocument(), QV_RESULT_CANNOT_OPEN_FILE);
  EXPECT_NE(reused.GotoElement("camera"), 0u);
  EXPECT_NE(reused.WriteToFile(), 0u);
}

TEST_F(XmlDocument, ExternalEntitiesAndDtdsAreNotFetched) {
  // The document declares one entity that points straight at the text file and a parameter entity
  // that pulls in a DTD, which in turn declares another entity for that file.
  Write("secret.txt", "TOP-SECRET");
  Write("evil.dtd", "<!ENTITY leak SYSTEM \"secret.txt\">");
  std::string file = Write("x.xml",
                           "<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE r [\n"
                           "  <!ENTITY inner SYSTEM \"" +
                               (folder / "secret.txt").string() +
                               "\">\n"
                               "  <!ENTITY % outer SYSTEM \"" +
                               (folder / "evil.dtd").string() +
                               "\">\n"
                               "  %outer;\n"
                               "]>\n"
                               "<r><a>&inner;</a></r>\n");
  QvXMLDocument document(file);
  uint32_t result = document.LoadDocument();
  // Refusing the document is as acceptable as loading it. If it loads, the file's text must show
  // up neither in the value of a nor in what is written back.
  if (result == 0) {
    std::string value;
    document.GetValue("a", value);
    EXPECT_EQ(value.find("TOP-SECRET"), std::string::npos);
    ASSERT_EQ(document.WriteToFile(), 0u);
    EXPECT_EQ(Read(file).find("TOP-SECRET"), std::string::npos);
  }
  // Here the DOCTYPE names an external subset by URL, and the load still has to succeed without
  // its content.
  QvXMLDocument external(Write("y.xml", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r>1</r>"));
  EXPECT_EQ(external.LoadDocument(), 0u);
}

TEST_F(XmlDocument, SymbolicLinkReadsAndWritesItsTarget) {
  std::string target = Write("real.xml", kIndented);
  fs::create_symlink(target, folder / "link.xml");
  QvXMLDocument document((folder / "link.xml").string());
  ASSERT_EQ(document.LoadDocument(), 0u);
  ASSERT_EQ(document.GotoElement("speed"), 0u);
  ASSERT_EQ(document.SetValue(19200), 0u);
  ASSERT_EQ(document.WriteToFile(), 0u);
  // Replacing the file by name would swap the link for a regular file. The link has to survive,
  // and the new speed has to arrive in the file it points to.
  EXPECT_TRUE(fs::is_symlink(folder / "link.xml"));
  EXPECT_NE(Read(target).find("<speed>19200</speed>"), std::string::npos);
}

TEST_F(XmlDocument, ALinkNamedByFileUrlOrMadeLaterWritesItsTarget) {
  std::string target = Write("real.xml", kIndented);
  fs::create_symlink(target, folder / "link.xml");
  // The same expectation with a URL: the prefix must be taken off before the name can be
  // recognised as a link.
  QvXMLDocument document("file://" + (folder / "link.xml").string());
  ASSERT_EQ(document.LoadDocument(), 0u);
  ASSERT_EQ(document.GotoElement("speed"), 0u);
  ASSERT_EQ(document.SetValue(19200), 0u);
  ASSERT_EQ(document.WriteToFile(), 0u);
  EXPECT_TRUE(fs::is_symlink(folder / "link.xml"));
  EXPECT_NE(Read(target).find("<speed>19200</speed>"), std::string::npos);

  // The name became a link after the document was made.
  std::string second = Write("second.xml", kIndented);
  QvXMLDocument created((folder / "later.xml").string());
  ASSERT_EQ(created.CreateDocument("r"), 0u);
  // The link appears between CreateDocument and WriteToFile, so the target has to be looked up at
  // the time of writing, not when the object is constructed.
  fs::create_symlink(second, folder / "later.xml");
  ASSERT_EQ(created.WriteToFile(), 0u);
  EXPECT_TRUE(fs::is_symlink(folder / "later.xml"));
  // No element in the original text starts with "r", so finding this shows that the link's target
  // was overwritten.
  EXPECT_NE(Read(second).find("<r"), std::string::npos);
}

TEST_F(XmlDocument, SeveralDocumentsAtOnce) {
  // Held by pointer so that it can be destroyed while the second document is still alive and not
  // yet loaded.
  auto first = std::make_unique<QvXMLDocument>(Write("1.xml", kIndented));
  QvXMLDocument second(Write("2.xml", kIndented));
  ASSERT_EQ(first->LoadDocument(), 0u);
  first.reset();  // the library stays started for the other one
  ASSERT_EQ(second.LoadDocument(), 0u);
  EXPECT_EQ(second.GotoElement("packet"), 0u);
}

TEST_F(XmlDocument, OperationsWithoutDocumentFail) {
  // Neither LoadDocument nor CreateDocument is called, so there is no tree and no cursor.
  // Operations that return a code answer with the not-found result, CreateElement included, as it
  // does not start a document by itself. HasChildElements returns no code and simply says false.
  QvXMLDocument document((folder / "none.xml").string());
  std::string text;
  EXPECT_EQ(document.GetName(text), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(document.CreateElement("a"), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(document.GotoFirstChild(), QV_RESULT_NOT_FOUND);
  EXPECT_EQ(document.WriteToFile(), QV_RESULT_NOT_FOUND);
  EXPECT_FALSE(document.HasChildElements());
}

}  // namespace
