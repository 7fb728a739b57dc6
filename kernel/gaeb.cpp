/*
 * Produces the output by two XSL transformations run inside the process. ConvertXML2GAEB checks
 * the paths, lets Transform work on the template, parks that result in a GaebTempFile and runs
 * Transform again on it. Each Transform holds a GaebRunScope, which routes document reading
 * through GaebLoader and reports through CollectMessage into one text. That text decides the
 * outcome: if anything but line ends is in it, the run throws, even when a result was built. The
 * scope swaps handlers that belong to the libraries, not to one call, so conversions must not
 * overlap.
 */
#include "kernel/gaeb.h"

#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <stdarg.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/files.h"
#include "platform/base/text.h"

namespace oskel {

namespace fs = std::filesystem;

namespace {

// XML_PARSE_DTDLOAD and XML_PARSE_NOENT are left out on purpose of the rule below: external DTDs
// stay unread and entity references unexpanded. XML_PARSE_NOCDATA makes CDATA sections ordinary
// text nodes.
constexpr int kGaebParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// What the parser and the stylesheets report during one run.
struct GaebMessages {
    std::string text;
};

// Both libraries call this with printf-style arguments; context is the GaebMessages given at
// registration. One report may come in several calls, so pieces are appended without adding line
// ends. A piece longer than 2047 characters is cut to fit the buffer.
void CollectMessage(void* context, const char* format, ...) {
    auto* messages = static_cast<GaebMessages*>(context);
    va_list args;
    va_start(args, format);
    char buffer[2048];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    messages->text += buffer;
}

// Documents read by the transformations (the template, document() calls,
// includes): local files only, no DTD, no entities; a file that is not
// UTF-8 is taken as Windows-1252 (what older programs write).
xmlDocPtr GaebLoader(const xmlChar* uri, xmlDictPtr dict, int /*options*/, void* /*ctxt*/,
                     xsltLoadType /*type*/) {
    // Serves both as the hook libxslt calls and as the direct reader in Transform. The caller's
    // parse options are ignored in favour of kGaebParseOptions, and a null return means the
    // document could not be had.
    const std::string name(reinterpret_cast<const char*>(uri));
    std::string path = name;
    if (path.starts_with("file://")) path = path.substr(7);
    if (path.find("://") != std::string::npos) return nullptr;  // no network
    std::optional<std::string> bytes = platform::ReadFile(path);
    if (!bytes) return nullptr;
    if (!platform::IsValidUtf8(*bytes)) *bytes = platform::Cp1252ToUtf8(*bytes);
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser) return nullptr;
    // libxslt compares names by pointer, so a document must share the dictionary it hands over.
    // The parser's own dictionary is released first, and the extra reference balances the one
    // xmlFreeParserCtxt drops. With a null dict, as in Transform's direct calls, the parser keeps
    // its own.
    if (dict) {
        if (parser->dict) xmlDictFree(parser->dict);
        parser->dict = dict;
        xmlDictReference(dict);
    }
    // The explicit "UTF-8" overrides the encoding named in the XML declaration, which no longer
    // fits once Windows-1252 bytes were converted. The name becomes the document's base, against
    // which relative includes are resolved.
    xmlDocPtr doc = xmlCtxtReadMemory(parser, bytes->data(), static_cast<int>(bytes->size()),
                                      name.c_str(), "UTF-8", kGaebParseOptions);
    xmlFreeParserCtxt(parser);
    return doc;
}

// Installs the message collection and the loader for one conversion and
// puts the former ones back afterwards.
class GaebRunScope {
public:
    // The initialisers must save the old handlers before the body replaces them. The object keeps
    // only a pointer to messages in the libraries, so messages has to outlive the scope.
    explicit GaebRunScope(GaebMessages& messages)
        : oldXmlError_(xmlGenericError),
          oldXmlContext_(xmlGenericErrorContext),
          oldXsltError_(xsltGenericError),
          oldXsltContext_(xsltGenericErrorContext) {
        xmlSetGenericErrorFunc(&messages, CollectMessage);
        xsltSetGenericErrorFunc(&messages, CollectMessage);
        xsltSetLoaderFunc(GaebLoader);
    }
    ~GaebRunScope() {
        // A null argument makes libxslt return to its built-in loader; unlike the error handlers,
        // the loader is not saved beforehand.
        xsltSetLoaderFunc(nullptr);
        xmlSetGenericErrorFunc(oldXmlContext_, oldXmlError_);
        xsltSetGenericErrorFunc(oldXsltContext_, oldXsltError_);
    }
    GaebRunScope(const GaebRunScope&) = delete;
    GaebRunScope& operator=(const GaebRunScope&) = delete;

private:
    xmlGenericErrorFunc oldXmlError_;
    void* oldXmlContext_;
    xmlGenericErrorFunc oldXsltError_;
    void* oldXsltContext_;
};

// The four deleters let unique_ptr release library objects with the matching library call. Locals
// in Transform are destroyed in reverse order, so the context goes before the document and
// stylesheet it points to.
struct StylesheetDeleter {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
struct DocDeleter {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
struct ContextDeleter {
    void operator()(xsltTransformContextPtr c) const { xsltFreeTransformContext(c); }
};
struct SecurityDeleter {
    void operator()(xsltSecurityPrefsPtr s) const { xsltFreeSecurityPrefs(s); }
};

// Text made only of line ends becomes empty and so does not count as a message; "bad\r\n" becomes
// "bad".
std::string TrimmedMessages(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    return trimmed;
}

// One transformation of the document in `input` by the stylesheet; the
// result's bytes.  Throws with the collected messages on any failure or
// message.
std::string Transform(const std::string& stylesheet, const std::string& input,
                      const std::vector<std::pair<std::string, std::string>>& params) {
    // Declared before the scope, so the handlers are put back before the text they write to is
    // destroyed.
    GaebMessages messages;
    const GaebRunScope scope(messages);
    // Collected messages win over the given description, which is used only when the libraries
    // reported nothing.
    auto fail = [&](const std::string& what) -> common::Exception {
        const std::string text = TrimmedMessages(messages.text);
        return common::Exception(text.empty() ? what : text);
    };
    std::unique_ptr<xsltStylesheet, StylesheetDeleter> style;
    {
        xmlDocPtr styleDoc = GaebLoader(reinterpret_cast<const xmlChar*>(stylesheet.c_str()),
                                        nullptr, 0, nullptr, XSLT_LOAD_START);
        if (!styleDoc) throw fail("cannot read the stylesheet " + stylesheet);
        // On success the stylesheet takes over styleDoc and frees it with itself; on failure the
        // document still belongs to this function, hence the xmlFreeDoc below.
        style.reset(xsltParseStylesheetDoc(styleDoc));
        if (!style) {
            xmlFreeDoc(styleDoc);
            throw fail("the stylesheet " + stylesheet + " is not valid");
        }
    }
    std::unique_ptr<xmlDoc, DocDeleter> doc(GaebLoader(
        reinterpret_cast<const xmlChar*>(input.c_str()), nullptr, 0, nullptr, XSLT_LOAD_DOCUMENT));
    if (!doc) throw fail("cannot read " + input);
    std::unique_ptr<xsltTransformContext, ContextDeleter> context(
        xsltNewTransformContext(style.get(), doc.get()));
    std::unique_ptr<xsltSecurityPrefs, SecurityDeleter> security(xsltNewSecurityPrefs());
    if (!context || !security) throw fail("out of memory");
    // Reading files is not forbidden, because the stylesheets need it for the calculation file and
    // their includes.
    xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(security.get(), XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(security.get(), context.get());
    xsltSetTransformErrorFunc(context.get(), &messages, CollectMessage);
    // libxslt wants name, value, name, value and a closing null: one parameter gives three
    // entries, none gives just the null. The pointers borrow from params, which must not change
    // until they are used.
    std::vector<const char*> flat;
    for (const auto& [name, value] : params) {
        flat.push_back(name.c_str());
        flat.push_back(value.c_str());
    }
    flat.push_back(nullptr);
    // Quoting passes each value as literal text. Unquoted, a path would be evaluated as an XPath
    // expression.
    if (xsltQuoteUserParams(context.get(), flat.data()) != 0) throw fail("bad parameter");
    std::unique_ptr<xmlDoc, DocDeleter> result(
        xsltApplyStylesheetUser(style.get(), doc.get(), nullptr, nullptr, nullptr, context.get()));
    // A result alone proves nothing: after an error or a terminating xsl:message libxslt can still
    // return a partial tree, and only the context's state shows it.
    if (!result || context->state != XSLT_STATE_OK) {
        throw fail("the transformation with " + stylesheet + " failed");
    }
    xmlChar* bytes = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&bytes, &length, result.get(), style.get()) != 0) {
        throw fail("the result of " + stylesheet + " cannot be written");
    }
    // An empty result can leave bytes null with length 0, which must not reach the string
    // constructor as a null pointer. The buffer belongs to libxml2 and is released with xmlFree.
    std::string text(bytes ? reinterpret_cast<const char*>(bytes) : "",
                     static_cast<size_t>(length));
    xmlFree(bytes);
    // Like a tool whose error output is not empty: any message fails the run.
    if (!TrimmedMessages(messages.text).empty()) throw fail("");
    return text;
}

// A temporary file beside the output, removed whatever happens.
class GaebTempFile {
public:
    explicit GaebTempFile(const fs::path& folder) {
        // mkstemp replaces the six X in place and creates the file, so the name is reserved from
        // here on. If it fails, the constructor throws and there is nothing to remove.
        std::string pattern = (folder / ".gaeb-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            throw common::Exception("cannot make a temporary file in " + folder.string());
        }
        ::close(fd);
        path_ = pattern;
    }
    ~GaebTempFile() {
        // The error-code form keeps the destructor from throwing, which matters while an exception
        // from Transform is already under way.
        std::error_code ec;
        fs::remove(path_, ec);
    }
    GaebTempFile(const GaebTempFile&) = delete;
    GaebTempFile& operator=(const GaebTempFile&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

void PinXmlLibraries() {
    // One function from each library is enough for dladdr to name the file it was loaded from. The
    // handle from dlopen is dropped deliberately; a library that cannot be located is skipped.
    for (void* symbol :
         {reinterpret_cast<void*>(&xmlInitParser), reinterpret_cast<void*>(&xsltInit)}) {
        Dl_info info{};
        if (::dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) continue;
        // Already loaded as a dependency: only marked as never to be unloaded.
        ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

std::string ConvertXML2GAEB(std::string_view toolFolder, std::string_view scaffCalcFile,
                            std::string_view outputFile) {
    std::string folder = platform::NormalizeSeparators(toolFolder);
    if (folder.empty() || folder.back() != '/') folder += '/';
    const std::string calc = platform::NormalizeSeparators(scaffCalcFile);
    const fs::path output = platform::NormalizeSeparators(outputFile);
    // With an error code, a path that cannot be examined counts as missing and gets the same
    // message instead of a filesystem exception.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        throw common::Exception("Directory \"" + folder + "\" does not exists");
    }
    if (!fs::is_regular_file(calc, ec)) {
        throw common::Exception("File \"" + calc + "\" does not exists");
    }
    // A bare file name has an empty parent path and means the current folder.
    std::string outputFolder = output.parent_path().string();
    if (outputFolder.empty()) outputFolder = ".";
    if (!fs::is_directory(outputFolder, ec)) {
        throw common::Exception("Directory \"" + outputFolder + "/\" does not exists");
    }
    const std::string templateFile = folder + "CorvaneVorlage.xml";
    const std::string first = folder + "scaff2bap.xsl";
    const std::string second = folder + "bapscaff2gaeb.xsl";
    // Checked before any work, so a missing tool file is reported by name and no temporary file is
    // made.
    for (const std::string& file : {templateFile, first, second}) {
        if (!fs::is_regular_file(file, ec)) {
            throw common::Exception("File \"" + file + "\" does not exists");
        }
    }
    const GaebTempFile intermediate(outputFolder);
    // The path is made absolute because document() would resolve a relative one against the
    // stylesheet's folder, not the current one. The file stays readable by its owner only.
    platform::WriteFileAtomic(
        intermediate.Path(),
        Transform(first, templateFile, {{"ScaffCalc", fs::absolute(calc).string()}}),
        fs::perms::owner_read | fs::perms::owner_write);
    // Transform finishes before WriteFileAtomic is entered, so a failing second step leaves an
    // existing output file untouched.
    platform::WriteFileAtomic(output, Transform(second, intermediate.Path().string(), {}));
    return "OK";
}

}  // namespace oskel
