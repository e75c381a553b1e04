/*
 * Builds a CxF3 XML document in memory from a library's colour table: a file information block,
 * then one Object per table row inside Resources/ObjectCollection, then one colour specification
 * that every object's ColorCIELab refers to by its Id. The QXmlStreamWriter writes into a
 * QByteArray, so each writeStartElement needs a matching writeEndElement, in reverse order of
 * opening. Every element carries the namespace bound to the "cc" prefix. readCxf matches element
 * names by the word after that prefix, so it reads these files back.
 */
#include "reports/CxfWriter.h"

#include "data/Table.h"
#include "reports/CxfReader.h"

#include <QDateTime>
#include <QLocale>
#include <QXmlStreamWriter>

namespace kzr::reports {

namespace {

const QString Namespace = QStringLiteral("http://colorexchangeformat.com/CxF3-core");
// The setup (D50, 2° observer) every object's L*a*b* refers to.
const QString LabSetupId = QStringLiteral("CSD50-2");

// Gives the shortest text that reads back as the same double, so 52.3 is written "52.3" rather
// than "52.299999999999997". A value that does not convert to a number comes out as "0".
QString number(const QVariant &value)
{
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace

QByteArray libraryCxf(const data::Table &colours)
{
    // Looks up the field's column by name on every call, once per value written.
    const auto valueOf = [&](int row, const QString &field) {
        return colours.value(row, colours.fieldIndex(field));
    };
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeNamespace(Namespace, QStringLiteral("cc"));
    xml.writeStartElement(Namespace, QStringLiteral("CxF"));
    xml.writeStartElement(Namespace, QStringLiteral("FileInformation"));
    xml.writeTextElement(Namespace, QStringLiteral("Creator"), QStringLiteral("KALMIR ZR Connect"));
    xml.writeTextElement(Namespace, QStringLiteral("CreationDate"),
                         QDateTime::currentDateTime().toString(Qt::ISODate));
    xml.writeEndElement();
    xml.writeStartElement(Namespace, QStringLiteral("Resources"));
    xml.writeStartElement(Namespace, QStringLiteral("ObjectCollection"));
    for (int row = 0; row < colours.recordCount(); ++row) {
        xml.writeStartElement(Namespace, QStringLiteral("Object"));
        xml.writeAttribute(QStringLiteral("ObjectType"), QStringLiteral("Standard"));
        xml.writeAttribute(QStringLiteral("Name"), valueOf(row, QStringLiteral("Name")).toString());
        // The Id is the row's place counting from 1, not any key stored in the table.
        xml.writeAttribute(QStringLiteral("Id"), QString::number(row + 1));
        xml.writeStartElement(Namespace, QStringLiteral("ColorValues"));
        xml.writeStartElement(Namespace, QStringLiteral("ColorCIELab"));
        xml.writeAttribute(QStringLiteral("ColorSpecification"), LabSetupId);
        // readCxf maps the L, A and B elements to a colour's L, a and b texts.
        for (const char *axis : {"L", "A", "B"})
            xml.writeTextElement(Namespace, QLatin1String(axis),
                                 number(valueOf(row, QLatin1String(axis))));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeStartElement(Namespace, QStringLiteral("TagCollection"));
        for (const QString &field : CxfTagFields) {
            const QVariant value = valueOf(row, field);
            xml.writeEmptyElement(Namespace, QStringLiteral("Tag"));
            xml.writeAttribute(QStringLiteral("Name"), field);
            // The description, the last of CxfTagFields, keeps its text. Every other tag is
            // written as a number, so an empty value comes out as "0".
            xml.writeAttribute(QStringLiteral("Value"),
                               field == CxfTagFields.last() ? value.toString() : number(value));
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // Closes ObjectCollection only, so the specification collection is written inside Resources.
    xml.writeEndElement();
    xml.writeStartElement(Namespace, QStringLiteral("ColorSpecificationCollection"));
    xml.writeStartElement(Namespace, QStringLiteral("ColorSpecification"));
    xml.writeAttribute(QStringLiteral("Id"), LabSetupId);
    xml.writeStartElement(Namespace, QStringLiteral("TristimulusSpec"));
    xml.writeTextElement(Namespace, QStringLiteral("Illuminant"), QStringLiteral("D50"));
    xml.writeTextElement(Namespace, QStringLiteral("Observer"), QStringLiteral("2_Degree"));
    xml.writeTextElement(Namespace, QStringLiteral("Method"), QStringLiteral("E308"));
    xml.writeEndElement();
    xml.writeStartElement(Namespace, QStringLiteral("MeasurementSpec"));
    xml.writeTextElement(Namespace, QStringLiteral("MeasurementType"),
                         QStringLiteral("Colorimetric_Reflectance"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    // Closes the CxF root element, the only one still open.
    xml.writeEndDocument();
    return out;
}

} // namespace kzr::reports
