/*
 * Holds what the report and manual documents have in common: the path split into its parts and the
 * header fields of the file. A path is accepted only if it can be split and stored without loss.
 * Channel numbers, tags and units are copied from the reader's lines into three lists that share
 * one index.
 */
#include "GRMVDocument.h"

#include "ReportSections.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstring>

GADGET_IMPLEMENT_CLASS(CGRMVDocument, CGDocument);

CGRMVDocument::CGRMVDocument(CGCore* parent, int id, CGDocumentLink* document, int kind)
    : CGDocument(parent, id, document), m_kind(kind) {}

CString CGRMVDocument::GetPathName() const {
    CString path;
    path.Format("%s%s%s%s", m_drive, m_dir, m_fileName, m_ext);
    return path;
}

bool CGRMVDocument::PathFits(const char* path) {
    if (!path) return false;
    // _splitpath cuts each part to its field; a part was cut when the parts
    // no longer add up to the whole path.
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, name, ext);
    size_t parts = std::strlen(drive) + std::strlen(dir) + std::strlen(name) + std::strlen(ext);
    // The strict comparison leaves room for the terminating zero, as m_fileTitle holds name and
    // extension together.
    return parts == std::strlen(path) && std::strlen(name) + std::strlen(ext) < sizeof m_fileTitle;
}

bool CGRMVDocument::SetPath(const char* path) {
    // _splitpath is given no buffer sizes and relies on these standard lengths, so the fields must
    // match them.
    static_assert(sizeof m_drive == _MAX_DRIVE && sizeof m_dir == _MAX_DIR &&
                  sizeof m_name == _MAX_FNAME && sizeof m_ext == _MAX_EXT);
    // Checked before the first write, so a refused path leaves the stored one whole.
    if (!PathFits(path)) return false;
    _splitpath(path, m_drive, m_dir, m_name, m_ext);
    std::memcpy(m_fileName, m_name, sizeof m_fileName);
    kq::CopyText(m_fileTitle, sizeof m_fileTitle, std::string(m_name) + m_ext);
    m_fullPath.Format("%s%s%s%s", m_drive, m_dir, m_name, m_ext);
    return true;
}

void CGRMVDocument::TakeHeader(const CReportHeaderReader& reader) {
    const CReportFileSection& file = reader.GetFileSection();
    const CReportChannelSection& channels = reader.GetChannelSection();
    m_model = reader.GetFormat().GetModel();
    m_fileType = reader.GetFileType();
    m_version = reader.GetVersion();
    m_fileStatus = ReportField(file.GetFileStatus(), 1);
    m_serialNo = ReportField(file.GetSerialNo(), 1);
    m_unitNo = ReportField(file.GetUnitNo(), 1);
    m_startTime = ReportField(file.GetStartTime(), 1);
    m_channelCount = channels.CountChannels();

    // Cleared so that a repeated call replaces the channels.
    m_channelNumbers.clear();
    m_tags.clear();
    m_units.clear();
    const CReportTextLine numbers(channels.GetChannels());
    const CReportTextLine tags(channels.GetTags());
    const CReportTextLine units(channels.GetUnits());
    // Fields are read from 1 but stored from 0: with 3 channels, fields 1 to 3 land at indexes 0
    // to 2.
    for (int i = 1; i <= m_channelCount; ++i) {
        m_channelNumbers.push_back(numbers.Field(i));
        m_tags.push_back(tags.Field(i));
        m_units.push_back(units.Field(i));
    }
}
