#include "reports/CxfReader.h"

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

} // namespace

CxfReadResult readCxf(QIODevice &device)
{
    CxfReadResult result;
    CxfContent &content = result.content;
    QString objectName, objectId;
    // The reader keeps its own element stack on the heap: deep nesting cannot exhaust the
    // program's stack.
    QXmlStreamReader xml(&device);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.qualifiedName();
        const QXmlStreamAttributes attributes = xml.attributes();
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
        } else if (isElement(name, u"ReflectanceSpectrum")) {
            TCxFColor colour{objectName, objectId, attribute(attributes, u"Name"), {}};
            // The text of the element and of anything inside it.
            colour.Spektrum = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (content.spectra++ < CxfContent::MaxColours)
                content.colours.append(colour);
        }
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
    if (!result.ok())
        content.colours.clear();
    return result;
}

CxfReadResult readCxfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, CxfReadResult::Unreadable, file.errorString()};
    return readCxf(file);
}

} // namespace kzr::reports
