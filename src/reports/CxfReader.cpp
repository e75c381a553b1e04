#include "reports/CxfReader.h"

#include "core/Language.h"
#include "core/Spectrum.h"
#include "core/mymath.h"

#include <QFile>
#include <QXmlStreamReader>
#include <cmath>

namespace kzr::reports {

namespace {

// "cc:Object" and "Object" are objects: from the first occurrence of the word to its end the
// name is exactly the word.
bool isElement(QStringView qualifiedName, QStringView word)
{
    const qsizetype at = qualifiedName.indexOf(word);
    return at >= 0 && qualifiedName.mid(at) == word;
}

// An attribute's whole nm, halves to even.
int wholeNm(const QXmlStreamAttribute &attribute)
{
    const double value = GetReal(attribute.value().toString());
    return std::isfinite(value) && std::abs(value) < 1e9 ? int(std::nearbyint(value)) : -1;
}

// An attribute by its local name, whatever its prefix; empty when there is none.
QString attribute(const QXmlStreamAttributes &attributes, QStringView localName)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == localName)
            return a.value().toString();
    return QString();
}

// Counts the attributes of each tag in the raw text, across blocks: an equals sign outside
// quotes between "<" and ">". Enough to tell a crafted start tag from any real one.
class AttributeScan
{
public:
    // False once a tag holds more than MaxAttributes.
    bool feed(const QByteArray &block)
    {
        for (const char c : block) {
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '<') {
                m_inTag = true;
                m_attributes = 0;
            } else if (!m_inTag) {
                continue;
            } else if (c == '>') {
                m_inTag = false;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '=' && ++m_attributes > MaxAttributes) {
                return false;
            }
        }
        return true;
    }

private:
    bool m_inTag = false;
    char m_quote = 0;
    int m_attributes = 0;
};

} // namespace

CxfReadResult readCxf(QIODevice &device, int maxColours)
{
    CxfReadResult result;
    CxfContent &content = result.content;
    const auto tooLarge = [&result](CxfReadResult::Limit limit) {
        result.problem = CxfReadResult::TooLarge;
        result.limit = limit;
    };
    QString objectName, objectId;
    TCxFColor colour;
    // Inside a ColorCIELab value: 1 plus the elements open below it; the axis whose text is read.
    int labDepth = 0;
    CxfLabColour lab;
    QString *axis = nullptr;
    QHash<QString, QString> tags;
    qsizetype objectLabs = 0; // the first Lab colour of the object read last
    // Inside a spectrum: 1 plus the elements open below it, whose text is the spectrum's too.
    int spectrumDepth = 0;
    qint64 fed = 0;
    AttributeScan scan;
    // The reader is fed in blocks, each scanned first, so a start tag with too many attributes
    // is refused before the reader takes it apart. It keeps its element stack on the heap, and
    // the spectrum's text is gathered here rather than by a recursive read of the element.
    QXmlStreamReader xml;
    while (result.ok()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || device.atEnd())
                break;
            const QByteArray block = device.read(64 * 1024);
            if (block.isEmpty() && !device.atEnd())
                break;
            // The reader hands over a text only once it has ended: a file larger than the cap
            // is refused before its text is held whole.
            fed += block.size();
            if (fed > MaxFileSize)
                tooLarge(CxfReadResult::Limit::FileSize);
            else if (!scan.feed(block))
                tooLarge(CxfReadResult::Limit::Attributes);
            else
                xml.addData(block);
            continue;
        }
        if (token == QXmlStreamReader::EndDocument)
            break;
        // Declared entities could expand a small file into gigabytes before any of it reaches
        // us; colour files never declare any.
        if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
            tooLarge(CxfReadResult::Limit::Entities);
            continue;
        }
        if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            QString *text = spectrumDepth > 0 ? &colour.Spektrum : axis;
            if (text) {
                if (text->size() + xml.text().size() > MaxSpectrumText)
                    tooLarge(CxfReadResult::Limit::SpectrumText);
                else
                    *text += xml.text();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (spectrumDepth > 0 && --spectrumDepth == 0 && content.spectra++ < maxColours)
                content.colours.append(colour);
            axis = nullptr;
            if (labDepth > 0 && --labDepth == 0)
                content.labColours.append(lab);
            if (labDepth == 0 && spectrumDepth == 0 && isElement(xml.qualifiedName(), u"Object"))
                for (qsizetype i = objectLabs; i < content.labColours.size(); ++i)
                    content.labColours[i].tags = tags;
        } else if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (spectrumDepth > 0) {
                ++spectrumDepth;
                continue;
            }
            if (labDepth > 0) {
                ++labDepth;
                const QStringView local = xml.name();
                axis = local == u"L"   ? &lab.L
                       : local == u"A" ? &lab.a
                       : local == u"B" ? &lab.b
                                       : nullptr;
                continue;
            }
            const QStringView name = xml.qualifiedName();
            if (name.contains(u"WavelengthRange")) {
                for (const QXmlStreamAttribute &attribute : attributes) {
                    if (attribute.name() == u"StartWL")
                        content.startWL = wholeNm(attribute);
                    else if (attribute.name() == u"Increment")
                        content.increment = wholeNm(attribute);
                }
            }
            if (isElement(name, u"Object")) {
                objectName = attribute(attributes, u"Name");
                objectId = attribute(attributes, u"Id");
                tags.clear();
                objectLabs = content.labColours.size();
            } else if (isElement(name, u"ColorCIELab")) {
                lab = {objectName, objectId, {}, {}, {}, {}};
                labDepth = 1;
            } else if (isElement(name, u"Tag")) {
                tags.insert(attribute(attributes, u"Name"), attribute(attributes, u"Value"));
            } else if (isElement(name, u"ReflectanceSpectrum")) {
                colour = {objectName, objectId, attribute(attributes, u"Name"), {}};
                spectrumDepth = 1;
            }
        }
    }
    if (!result.ok()) {
        content.colours.clear();
        content.labColours.clear();
        return result;
    }
    if (xml.hasError()) {
        result.problem = CxfReadResult::Unreadable;
        result.detail = QStringLiteral("%1:%2: %3")
                            .arg(xml.lineNumber())
                            .arg(xml.columnNumber())
                            .arg(xml.errorString());
    } else if (content.startWL < MinStartWL || content.startWL > MaxStartWL ||
               content.increment < MinIncrement || content.increment > MaxIncrement) {
        result.problem = CxfReadResult::BadRange;
    }
    if (!result.ok()) {
        content.colours.clear();
        content.labColours.clear();
    }
    return result;
}

CxfReadResult readCxfFile(const QString &path, int maxColours)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, CxfReadResult::Unreadable, file.errorString()};
    return readCxf(file, maxColours);
}

QString cxfFailure(const CxfReadResult &read, const QString &file)
{
    const int messages = IndexOf("MESSAGES");
    switch (read.problem) {
    case CxfReadResult::None:
        return {};
    case CxfReadResult::Unreadable:
        return GetLanguageString(messages + 37).arg(file) + "\n" + read.detail;
    case CxfReadResult::BadRange:
        return GetLanguageString(messages + 42)
            .arg(file)
            .arg(read.content.startWL)
            .arg(read.content.increment);
    case CxfReadResult::TooLarge:
        break;
    }
    // The entries of the caps: spectrum text, file size, attributes, entities.
    const auto [entry, limit] = [&read]() -> std::pair<int, qint64> {
        switch (read.limit) {
        case CxfReadResult::Limit::SpectrumText:
            return {1, MaxSpectrumText};
        case CxfReadResult::Limit::Attributes:
            return {3, MaxAttributes};
        case CxfReadResult::Limit::Entities:
            return {4, 0};
        case CxfReadResult::Limit::FileSize:
        case CxfReadResult::Limit::None:
            break;
        }
        return {2, MaxFileSize / (1024 * 1024)};
    }();
    const QString text = GetLanguageString(IndexOf("CXF") + entry);
    return limit ? text.arg(file, QString::number(limit)) : text.arg(file);
}

CellSheet labColourSheet(const QList<CxfLabColour> &colours)
{
    CellSheet sheet;
    const QStringList heading = QStringList{QStringLiteral("Name"), QStringLiteral("L"),
                                            QStringLiteral("a"), QStringLiteral("b")}
                                << CxfTagFields;
    const auto text = [&sheet](int row, qsizetype column, const QString &value) {
        if (!value.isEmpty())
            sheet.setCell(row, int(column), {XlsCell::Kind::Text, 0.0, value});
    };
    for (qsizetype column = 0; column < heading.size(); ++column)
        text(0, column, heading[column]);
    for (int row = 0; row < colours.size(); ++row) {
        const CxfLabColour &c = colours[row];
        const QStringList values = QStringList{c.name, c.L, c.a, c.b};
        for (qsizetype column = 0; column < values.size(); ++column)
            text(row + 1, column, values[column].trimmed());
        for (qsizetype k = 0; k < CxfTagFields.size(); ++k)
            text(row + 1, 4 + k, c.tags.value(CxfTagFields[k]));
    }
    return sheet;
}

std::array<double, 7> spectralLibraryValues(const core::SpectralColour &measured)
{
    double L, a, b;
    GetLab(measured.X, measured.Y, measured.Z, L, a, b);
    const auto &d = measured.densitySums;
    return {L,
            a,
            b,
            core::densityOf(d[0]),
            core::densityOf(d[1]),
            core::densityOf(d[2]),
            core::densityOf(d[3])};
}

CellSheet spectralColourSheet(const CxfContent &content)
{
    CellSheet sheet = labColourSheet({});
    const auto number = [&sheet](int row, int column, double value, int decimals) {
        const double scale = std::pow(10.0, decimals);
        sheet.setCell(row, column, {XlsCell::Kind::Number, std::round(value * scale) / scale, {}});
    };
    // Columns as labColourSheet lays them out: Name, L, a, b, then CxfTagFields.
    enum { Name, L, dE = 4, C, DTol = 9, Descr };
    for (int row = 1; row <= content.colours.size(); ++row) {
        const TCxFColor &colour = content.colours[row - 1];
        sheet.setCell(row, Name, {XlsCell::Kind::Text, 0.0, colour.Name});
        sheet.setCell(row, Descr, {XlsCell::Kind::Text, 0.0, colour.ID + " " + colour.SubName});
        const core::SpectralColour measured = core::spectralColour(
            core::spectrumValues(colour.Spektrum), content.startWL, content.increment);
        number(row, dE, PresetDE, 1);
        number(row, DTol, PresetDTol, 3);
        if (!measured.sampledInRange)
            continue;
        const std::array<double, 7> values = spectralLibraryValues(measured);
        for (int i = 0; i < 3; ++i)
            number(row, L + i, values[i], 1);
        for (int i = 0; i < 4; ++i)
            number(row, C + i, values[3 + i], 3);
    }
    return sheet;
}

} // namespace kzr::reports
