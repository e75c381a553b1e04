#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What poppler-utils read from a PDF file: the independent reader of the documents we write.
// A missing tool fails the reading (an empty result and a message on failure()).
namespace poppler {

// A word as `pdftotext -bbox` places it: points from the top-left corner, pages from 1.
struct Word
{
    int page;
    QString text;
    double xMin, yMin, xMax, yMax;
};

// pdfinfo's "Key: value" lines ("Pages", "Page size", "Title", ...).
QMap<QString, QString> info(const QString &pdf);
// pdffonts: name, type and whether it is embedded, one entry per font.
struct Font
{
    QString name, type;
    bool embedded;
};
QList<Font> fonts(const QString &pdf);
QList<Word> words(const QString &pdf);
// One page's text as pdftotext lays it out (-layout: each printed line one line).
QString text(const QString &pdf, int page);
// pdfimages -list: one entry per placement of an image; `object` tells the embedded images apart.
struct Image
{
    int page, width, height, object;
};
QList<Image> images(const QString &pdf);

// Every run of words on the page that spells the text (words split at blanks), by its first word.
QList<Word> find(const QList<Word> &words, int page, const QString &text);

// The error of the last tool run, empty when it ran.
QString failure();

} // namespace poppler
