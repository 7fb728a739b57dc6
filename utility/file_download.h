// Downloads of data packages: a list of files fetched over HTTP or HTTPS into
// a temporary folder, each zip archive unpacked into a target folder, the
// downloaded archives deleted afterwards; optionally with a small progress
// window of two bars.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "utility/settings.h"

namespace fwutil {

// The progress window: the phase (Label1) with the steps (ProgressBar1), the
// current file (Label2) with its progress in percent (ProgressBar2).  Every
// setter repaints its control at once.
class TProgressDlg : public platform::Dialog {
public:
    enum : int { IDC_LABEL1 = 1001, IDC_PROGRESSBAR1, IDC_LABEL2, IDC_PROGRESSBAR2 };

    TProgressDlg();

    void SetLabel1(std::string_view text);
    void SetLabel2(std::string_view text);
    void SetSteps(int position);
    void SetStepsCount(int maximum);
    void SetFiles(int position);
    void SetFilesCount(int maximum);
    int Steps() const;
    int StepsCount() const;
    int Files() const;
    int FilesCount() const;

private:
    void SetBar(int id, int position, bool maximum);
    void SetLabel(int id, std::string_view text);
};

// A host file name: a plain name without folder parts.  Throws
// common::Exception for an empty name, '/', '\', "." or ".." and control
// characters.
void CheckPlainFileName(std::string_view name);

// The URL of one file: an encoded path segment after the base URL, or an
// encoded query value when the base URL already has a query.
std::string FileUrl(std::string_view baseUrl, std::string_view fileName);

// A whole URL as "download only" requests it: without a query, the part
// after its last '/' is percent-encoded as UTF-8 (a space becomes %20, '%'
// itself %25); a URL with a query, or one whose last '/' belongs to
// "scheme://" (no path), is used unchanged.
std::string EncodeLastUrlSegment(std::string_view url);

class TFileDownload {
public:
    explicit TFileDownload(DownloadLimits limits = ReadDownloadLimits());

    // fileNames and infos: the host's lists; tempPath and targetPath: folders
    // (created when missing).  useFileName unpacks each archive into a folder
    // of its own name (without extension); onlyDownload fetches the base URL
    // itself into targetPath/<first name>.  A failure removes the archives
    // this call downloaded; archives unpacked before it stay unpacked.
    void Execute(std::string_view url, const std::vector<std::string>& fileNames,
                 const std::vector<std::string>& infos, const std::filesystem::path& tempPath,
                 const std::filesystem::path& targetPath, bool useFileName, bool showDialog,
                 bool onlyDownload);

private:
    void Download(const std::string& url, const std::filesystem::path& target, bool withDialog);

    DownloadLimits limits_;
    std::unique_ptr<TProgressDlg> dialog_;
};

}  // namespace fwutil
