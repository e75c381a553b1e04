#include "device/BookExchange.h"

#include "device/Protocol.h"
#include "device/Session.h"

namespace kzr::device {

void openBookDownload(InstrumentSession &session, int book)
{
    session.send(CmdRefStart(book));
    session.delay(BookOpenPauseMs);
    session.send(CmdRefDone());
    session.delay(BookOpenPauseMs);
}

void closeBookDownload(InstrumentSession &session, int book)
{
    session.send(CmdRefStart(book));
    session.delay(BookOpenPauseMs);
    session.send(CmdRefDone());
    session.delay(BookClosePauseMs);
    session.send(CmdRefDone());
}

void downloadReference(InstrumentSession &session, int book, int ref, const BookRow &row,
                       bool locked, const Progress &progress)
{
    const auto report = [&](int step) {
        if (progress)
            progress(3 * ref + step);
    };
    if (!HoldsReference(row))
        return;
    if (!session.sendAndWait(RefNameLine(book, ref, row[ColName], row[ColDescr]), AwaitRefName))
        return;
    report(1);
    if (!session.sendAndWait(RefColourLine(book, ref, row, locked), AwaitRefColour))
        return;
    report(2);
    if (session.sendAndWait(RefDensityLine(book, ref, row), AwaitRefDensity))
        report(3);
}

std::optional<ReferenceRecord> uploadReference(InstrumentSession &session, int book, int ref)
{
    if (!session.sendAndWait(CmdRefGet(book, ref), AwaitRefGet))
        return std::nullopt;
    return DecodeReferenceReply(session.response);
}

bool downloadIsoEntry(InstrumentSession &session, int k, const IsoFields &cells)
{
    return session.sendAndWait(IsoPutLine(k, cells), AwaitIsoPut);
}

std::optional<IsoRecord> uploadIsoEntry(InstrumentSession &session, int k)
{
    if (!session.sendAndWait(CmdIsoGet(k), AwaitIsoGet))
        return std::nullopt;
    return DecodeIsoReply(k, session.response);
}

bool resetReferences(InstrumentSession &session)
{
    return session.sendAndWait(CmdResetReferences(), AwaitResetReferences);
}

} // namespace kzr::device
