/*
 * Tests the CxF reader. Small CxF documents are built in memory by the helper functions, fed
 * through readCxf on a read-only QBuffer, and checked against the colours, the spectrum count and
 * the wavelength range in CxfReadResult. Refused input is checked by its problem and its limit
 * instead. The table-driven cases carry a label that is streamed into each failure message. The
 * last tests read fixture files and compare the Lab values computed from the imported spectra with
 * the CIELab values the file itself stores, which are read separately with QXmlStreamReader.
 */
#include "core/Spectrum.h"
#include "core/mymath.h"
#include "reports/CxfReader.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::reports;

// GoogleTest looks for a PrintTo overload to show values in a failed EXPECT_EQ. Without it, a
// mismatched colour list would print as raw object bytes instead of its four strings.
void PrintTo(const TCxFColor &c, std::ostream *os)
{
    *os << "{" << c.Name.toStdString() << ", " << c.ID.toStdString() << ", "
        << c.SubName.toStdString() << ", " << c.Spektrum.toStdString() << "}";
}

namespace {

// KZR_SOURCE_DIR must expand to a string literal, because it is joined to the path by literal
// concatenation. Fixtures are therefore read from the source tree, not from the build directory.
const QString FixtureDir = QStringLiteral(KZR_SOURCE_DIR "/tests/reports/cxf/");

CxfReadResult read(const QByteArray &bytes)
{
    // setData comes before open, so the buffer is opened ReadOnly at position 0 over the whole
    // document.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readCxf(buffer);
}

// A CxF document around `body`, its elements with the prefix "cc:" or without one.
QByteArray document(const QByteArray &body, bool prefix = true)
{
    // The body is spliced in before the replacements, so with prefix false the "cc:" from the
    // helper functions is stripped too. Turning the prefixed declaration into a default namespace
    // keeps every element in the same namespace. "</cc:" needs its own replace because "<cc:" does
    // not match it.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                      "<cc:Resources>" +
                      body + "</cc:Resources></cc:CxF>";
    if (!prefix)
        text.replace("xmlns:cc=", "xmlns=").replace("<cc:", "<").replace("</cc:", "</");
    return text;
}

QByteArray object(const QByteArray &attributes, const QByteArray &spectra)
{
    // attributes must begin with a space, as every caller passes them, or they run into the
    // element name.
    return "<cc:Object" + attributes + "><cc:ColorValues>" + spectra +
           "</cc:ColorValues></cc:Object>";
}

QByteArray spectrum(const QByteArray &attributes, const QByteArray &values)
{
    // Every spectrum points at ColorSpecification "CS1", which only the "range after the objects"
    // case defines.
    return "<cc:ReflectanceSpectrum ColorSpecification=\"CS1\"" + attributes + ">" + values +
           "</cc:ReflectanceSpectrum>";
}

QByteArray objects(int count)
{
    // Objects are named C1 to Cn with Ids 1 to n, each holding one two-value spectrum named M. So
    // count objects give exactly count spectra, which the cap and malformation tests rely on.
    QByteArray body = "<cc:ObjectCollection>";
    for (int n = 1; n <= count; ++n)
        body += object(QString(" Name=\"C%1\" Id=\"%1\"").arg(n).toUtf8(),
                       spectrum(" Name=\"M\"", "0.5 0.5"));
    return body + "</cc:ObjectCollection>";
}

TEST(CxfReader, ElementsAndAttributes)
{
    // The first object has two spectra, the second has no attributes at all, and the third has
    // only an Id and an empty spectrum. Each spectrum becomes one TCxFColor: the object's Name and
    // Id, plus the spectrum's Name as SubName.
    const QByteArray named =
        "<cc:ObjectCollection Name=\"collection\" Id=\"coll\">" +
        object(" ObjectType=\"Target\" Name=\"Red\" Id=\"obj1\"",
               spectrum(" Name=\"M0\"", "0.1 0.2") + spectrum(" Name=\"M1\"", "0.3")) +
        object("", spectrum("", "0.4")) + object(" Id=\"obj3\"", spectrum(" Name=\"M2\"", "")) +
        "</cc:ObjectCollection>";
    const QList<TCxFColor> expected = {{"Red", "obj1", "M0", "0.1 0.2"},
                                       {"Red", "obj1", "M1", "0.3"},
                                       // no attributes: nothing of the previous object
                                       {"", "", "", "0.4"},
                                       {"", "obj3", "M2", ""}};
    // start and step are the expected startWL and increment. Cases without a WavelengthRange
    // expect 400 and 10. In the rounding case 380.5 becomes 380, and "4,5" is read with a decimal
    // comma as 4.5, which becomes 4, both halves going to the even neighbour. The Latin-1 case has
    // no namespace and its byte 0xFC must arrive as "ü".
    const struct
    {
        const char *what;
        QByteArray bytes;
        QList<TCxFColor> colours;
        int start, step;
    } cases[] = {
        {"with prefix", document(named), expected, 400, 10},
        {"without prefix", document(named, false), expected, 400, 10},
        {"range after the objects",
         document(named + "<cc:ColorSpecificationCollection><cc:ColorSpecification Id=\"CS1\">"
                          "<cc:MeasurementSpec><cc:WavelengthRange StartWL=\"380\" "
                          "Increment=\"10\"/></cc:MeasurementSpec></cc:ColorSpecification>"
                          "</cc:ColorSpecificationCollection>"),
         expected, 380, 10},
        {"range rounded half to even",
         document("<cc:WavelengthRange StartWL=\"380.5\" Increment=\"4,5\"/>"),
         {},
         380,
         4},
        {"attributes by local name",
         document("<cc:Object xmlns:x=\"urn:x\" x:Name=\"Local\" x:Id=\"7\">" +
                  spectrum(" x:Name=\"S\"", "1") + "</cc:Object>"),
         {{"Local", "7", "S", "1"}},
         400,
         10},
        {"names that only contain the words",
         document(
             "<cc:ObjectX Name=\"no\"><cc:ReflectanceSpectrumSet>0.9</cc:ReflectanceSpectrumSet>"
             "</cc:ObjectX>"),
         {},
         400,
         10},
        {"text of the spectrum's children",
         document(object(" Name=\"N\"", spectrum("", "0.1 <cc:x>0.2</cc:x> 0.3"))),
         {{"N", "", "", "0.1 0.2 0.3"}},
         400,
         10},
        {"Latin-1 document",
         QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CxF><Object Name=\"Gr\xfcn\">"
                    "<ReflectanceSpectrum>1</ReflectanceSpectrum></Object></CxF>"),
         {{"Grün", "", "", "1"}},
         400,
         10},
    };
    for (const auto &c : cases) {
        const CxfReadResult result = read(c.bytes);
        // ASSERT_TRUE leaves the test at the first unreadable case, so the remaining checks never
        // see a failed result.
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.detail.toStdString();
        EXPECT_EQ(result.content.colours, c.colours) << c.what;
        // spectra counts every spectrum seen. Here it equals the number of colours because every
        // case stays under the cap of 30 kept colours.
        EXPECT_EQ(result.content.spectra, c.colours.size()) << c.what;
        EXPECT_EQ(result.content.startWL, c.start) << c.what;
        EXPECT_EQ(result.content.increment, c.step) << c.what;
    }
}

TEST(CxfReader, KeepsTheFirstThirtySpectra)
{
    // With 35 spectra the count reports all 35, while only the first 30 are kept, in document
    // order: C1 through C30.
    const CxfReadResult result = read(document(objects(35)));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.content.spectra, 35);
    ASSERT_EQ(result.content.colours.size(), 30);
    EXPECT_EQ(result.content.colours.first().Name, "C1");
    EXPECT_EQ(result.content.colours.last().Name, "C30");
}

// Whatever a user picks: a message, never colours from half a file.
TEST(CxfReader, RefusesBadInput)
{
    QByteArray malformedAfterTen = document(objects(12));
    // A stray '<' inside the eleventh object's start tag comes after ten complete spectra.
    // Expecting no colours means the reader drops what it had already collected once it hits the
    // error.
    malformedAfterTen.replace("<cc:Object Name=\"C11\"", "<cc:Object Name=\"C11\" <");
    QByteArray truncated = document(objects(5));
    // Cutting 40 bytes ends the document inside its closing tags, so the XML is never complete.
    truncated.chop(40);
    const struct
    {
        const char *what;
        QByteArray bytes;
        CxfReadResult::Problem problem;
    } cases[] = {
        {"empty", "", CxfReadResult::Unreadable},
        {"malformed after the tenth spectrum", malformedAfterTen, CxfReadResult::Unreadable},
        {"truncated", truncated, CxfReadResult::Unreadable},
        {"binary", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\x00\x00\xff", 11),
         CxfReadResult::Unreadable},
        {"text", "L a b\n50 0 0\n", CxfReadResult::Unreadable},
        {"not UTF-8 though it says so",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CxF><Object Name=\"Gr\xfc\xfcn\"/></CxF>",
         CxfReadResult::Unreadable},
        {"two roots", document(objects(1)) + document(objects(1)), CxfReadResult::Unreadable},
        {"start 0", document("<cc:WavelengthRange StartWL=\"0\" Increment=\"10\"/>"),
         CxfReadResult::BadRange},
        {"step 0", document("<cc:WavelengthRange StartWL=\"380\" Increment=\"0\"/>"),
         CxfReadResult::BadRange},
        {"step not a number", document("<cc:WavelengthRange Increment=\"ten\"/>"),
         CxfReadResult::BadRange},
        {"huge start", document("<cc:WavelengthRange StartWL=\"1e300\"/>"),
         CxfReadResult::BadRange},
        {"negative step", document("<cc:WavelengthRange Increment=\"-10\"/>"),
         CxfReadResult::BadRange},
    };
    for (const auto &c : cases) {
        const CxfReadResult result = read(c.bytes);
        EXPECT_EQ(result.problem, c.problem) << c.what;
        EXPECT_TRUE(result.content.colours.isEmpty()) << c.what;
        // Only Unreadable results are required to carry detail text; the BadRange cases do not
        // check it.
        if (c.problem == CxfReadResult::Unreadable) {
            EXPECT_FALSE(result.detail.isEmpty()) << c.what;
        }
    }
    // A file that cannot be opened is reported as Unreadable, like malformed content, with a
    // message.
    const CxfReadResult missing = readCxfFile(FixtureDir + "no such file.cxf");
    EXPECT_EQ(missing.problem, CxfReadResult::Unreadable);
    EXPECT_FALSE(missing.detail.isEmpty());
}

// The reader keeps its element stack off the program's stack.
TEST(CxfReader, DeepNesting)
{
    constexpr int Depth = 200000;
    QByteArray bytes = "<CxF>";
    // The "cc:" prefixes are removed because this document declares no namespace, so a prefixed
    // element would be a parse error rather than a test of depth.
    bytes += QByteArray("<a>").repeated(Depth) + spectrum("", "0.5").replace("cc:", "") +
             QByteArray("</a>").repeated(Depth) + "</CxF>";
    const CxfReadResult result = read(bytes);
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_EQ(result.content.spectra, 1);
}

// Elements nested deep inside one spectrum give their text to it without recursion.
TEST(CxfReader, DeepNestingInsideASpectrum)
{
    constexpr int Depth = 100000;
    const QByteArray bytes =
        "<CxF><Object Name=\"Deep\"><ReflectanceSpectrum>0.1 " + QByteArray("<a>").repeated(Depth) +
        "0.2" + QByteArray("</a>").repeated(Depth) + " 0.3</ReflectanceSpectrum></Object></CxF>";
    const CxfReadResult result = read(bytes);
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    ASSERT_EQ(result.content.colours.size(), 1);
    EXPECT_EQ(result.content.colours[0].Spektrum, "0.1 0.2 0.3");
}

// Crafted files are refused by the cap they reach, quickly and without colours.
TEST(CxfReader, CraftedFilesAreRefused)
{
    // 100,000 references to a 4,000-character entity would expand to 400 million characters. Both
    // bomb cases must hit the Entities limit, whether the references sit inside a spectrum or not.
    const QByteArray entity(4000, 'x');
    const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE CxF [<!ENTITY e \"" + entity +
                            "\">]><CxF><ReflectanceSpectrum>" + QByteArray("&e;").repeated(100000) +
                            "</ReflectanceSpectrum></CxF>";
    const QByteArray bombOutside = "<?xml version=\"1.0\"?><!DOCTYPE CxF [<!ENTITY e \"" + entity +
                                   "\">]><CxF><a>" + QByteArray("&e;").repeated(100000) +
                                   "</a></CxF>";
    QByteArray attributes = "<CxF><Object";
    for (int n = 0; n < 40000; ++n)
        attributes += " a" + QByteArray::number(n) + "=\"1\"";
    attributes += "/></CxF>";
    // 70,000 repeats of the four characters "0.5 " make 280,000 characters, which must trip
    // SpectrumText.
    const QByteArray longSpectrum = document(spectrum("", QByteArray("0.5 ").repeated(70000)));
    const struct
    {
        const char *what;
        QByteArray bytes;
        CxfReadResult::Limit limit;
    } cases[] = {
        {"an entity expanded 100,000 times in a spectrum", bomb, CxfReadResult::Limit::Entities},
        {"an entity expanded 100,000 times elsewhere", bombOutside, CxfReadResult::Limit::Entities},
        {"40,000 attributes on one element", attributes, CxfReadResult::Limit::Attributes},
        {"a spectrum of 280,000 characters", longSpectrum, CxfReadResult::Limit::SpectrumText},
    };
    for (const auto &c : cases) {
        const CxfReadResult result = read(c.bytes);
        EXPECT_EQ(result.problem, CxfReadResult::TooLarge) << c.what;
        EXPECT_EQ(result.limit, c.limit) << c.what;
        EXPECT_TRUE(result.content.colours.isEmpty()) << c.what;
    }
    // A document type without entities is no threat.
    EXPECT_TRUE(read("<?xml version=\"1.0\"?><!DOCTYPE CxF><CxF><ReflectanceSpectrum>0.5"
                     "</ReflectanceSpectrum></CxF>")
                    .ok());
    // Just under the caps a file is read.
    QByteArray many = "<CxF><Object";
    // This loop adds exactly MaxAttributes attributes, so the Name added next is the first one
    // over the cap. Chopping that Name again leaves exactly MaxAttributes, which must still be
    // read.
    for (int n = 0; n < MaxAttributes; ++n)
        many += " a" + QByteArray::number(n) + "='1'";
    many += " Name=\"x\"";
    EXPECT_EQ(read(many + "/></CxF>").problem, CxfReadResult::TooLarge) << "one beyond";
    many.chop(QByteArray(" Name=\"x\"").size());
    EXPECT_TRUE(read(many + "><ReflectanceSpectrum>0.5</ReflectanceSpectrum></Object></CxF>").ok());
}

TEST(CxfReader, NoSpectrum)
{
    // A valid file with no spectrum is read successfully and simply reports zero spectra.
    const CxfReadResult result = readCxfFile(FixtureDir + "minimal_cxf.cxf");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.content.spectra, 0);
}

// The file's own CIELab beside each spectrum, object by object, read on its own.
QList<std::array<double, 3>> fileLab(const QString &path)
{
    // If open fails, the EXPECT only records it. The reader then ends at once and returns an empty
    // list, which makes the size ASSERT in the caller fail.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QList<std::array<double, 3>> lab;
    bool inLab = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"ColorCIELab") {
            // Each ColorCIELab element appends a zeroed triple. Its child elements fill L into
            // index 0, A into 1, and any other name into 2.
            lab.append(std::array<double, 3>{});
            inLab = true;
        } else if (xml.isEndElement() && xml.name() == u"ColorCIELab") {
            inLab = false;
        } else if (inLab && xml.isStartElement()) {
            const int axis = xml.name() == u"L" ? 0 : xml.name() == u"A" ? 1 : 2;
            // readElementText consumes the child up to its end element, so the loop continues with
            // the next sibling.
            lab.last()[axis] = xml.readElementText().toDouble();
        }
    }
    return lab;
}

// The colours an import keeps agree with the file's own CIELab within a ΔE*ab of 1.
TEST(CxfReader, SampleFileAgreesWithItsOwnLab)
{
    const QString path = FixtureDir + "sample30.cxf";
    const CxfReadResult result = readCxfFile(path);
    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_EQ(result.content.startWL, 380);
    EXPECT_EQ(result.content.increment, 10);
    const QList<std::array<double, 3>> expected = fileLab(path);
    ASSERT_EQ(result.content.colours.size(), 30);
    ASSERT_EQ(expected.size(), 30);
    QList<double> differences;
    for (int n = 0; n < 30; ++n) {
        const TCxFColor &colour = result.content.colours[n];
        // Colours are expected in file order, named 1 to 30 with Ids obj1 to obj30. That lets
        // index n be paired with the n-th ColorCIELab from fileLab.
        EXPECT_EQ(colour.Name, QString::number(n + 1));
        EXPECT_EQ(colour.ID, QString("obj%1").arg(n + 1));
        const SpectralColour measured = spectralColour(
            spectrumValues(colour.Spektrum), result.content.startWL, result.content.increment);
        EXPECT_EQ(measured.lastWavelength, 680) << "the file's spectra end at 680 nm";
        double L, a, b;
        GetLab(measured.X, measured.Y, measured.Z, L, a, b);
        const auto &[fL, fa, fb] = expected[n];
        // Each difference must stay within 1.0. The summary line labels them dE76.
        differences.append(GetDeltaE(L, a, b, fL, fa, fb));
        EXPECT_LE(differences.last(), 1.0) << "colour " << n + 1;
    }
    std::sort(differences.begin(), differences.end());
    // For 30 sorted differences, index 15 is the upper of the two middle values (14 and 15), and
    // it is reported as the median.
    std::cout << "dE76 to the file's CIELab: median " << differences[15] << ", max "
              << differences.last() << "\n";
}

} // namespace
