// The YAML dialog and the system dialog: the design host describes the
// values the planner edits as a small YAML text (member form or list form,
// kernel/yaml_scanner.h), the library shows one labelled edit field per
// value and gives the edited values back as YAML of the same form.  The
// kind of each field (text, character, integer, number with decimals and
// unit, choice list) comes from the value checker (Types.ini).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/values_checker.h"
#include "kernel/dialogs.h"

namespace oskel {

class TEditField {
public:
    std::string ClassName;
    std::string MemberName;
    std::string MemberValue;
    std::string LNumero;
    std::string LCaption;
    std::string LSelections;
    common::TValueArt ValueArt = common::TValueArt::vaString;
    int32_t Len = 0;
    int32_t Digits = 0;
    std::string Units;
    int Caption = 0;       // the label's control id
    int EditObject = 0;    // the edit control's id (0: none)
    std::string Accepted;  // the text the input filter last accepted

    // Field text to value text: floats are read in the user's locale and
    // written with Digits decimals and '.'; an empty text stays empty unless
    // streng.  Other kinds pass unchanged.
    std::string E2I(std::string_view text, bool streng) const;
    // Value text ('.') to field text in the user's locale with Digits
    // decimals.  Other kinds pass unchanged.
    std::string I2E(std::string_view text) const;
};

// The keystroke filters: true when the key passes.  caret is the 0-based
// caret index; decimalSeparator the user's.
bool DigitFilterAccepts(char key);
bool NumberFilterAccepts(std::string_view text, int caret, int selectionLength, char key,
                         char decimalSeparator, int digits);
// The same rules for a whole text the user typed in one go.
bool IntegerTextAcceptable(std::string_view text);
bool NumberTextAcceptable(std::string_view text, char decimalSeparator, int digits);

inline constexpr int kIdFirstFieldLabel = 2000;
inline constexpr int kIdFirstFieldEdit = 3000;
inline constexpr int kIdFirstFieldUnit = 4000;
inline constexpr int kIdPages = 1100;  // the "Values" and "RAW" tabs when debugging
inline constexpr int kIdRawYaml = 1101;

class TEditFields {
public:
    std::vector<TEditField> Items;

    // The labels and controls of the fields at (left, top) of a parent:
    // labels at 10, controls at dx1 + 10, rows 30 apart from 10.
    // usedWidth/usedHeight: what the fields take.
    std::vector<platform::ControlSpec> CreateEditFields(int left, int top, int dx1, int dx2,
                                                        int& usedWidth, int& usedHeight);
    TEditField* ByControl(int id);
};

class TFormYAMLDialog : public platform::Dialog {
public:
    // Reads the member-form text and lays the form out for its fields.
    TFormYAMLDialog(std::string_view yaml, bool isDebug, std::string caption, std::string info);

    bool IsDebug() const { return isDebug_; }
    const std::string& Info() const { return info_; }
    TEditFields& EditFields() { return fields_; }
    // The YAML of the fields as they stand (what OK gives back).
    std::string Yaml() const { return yamlOut_; }
    std::string BuildYaml(bool streng) const;

    bool OnInitDialog() override;
    void OnControlNotify(int id, unsigned code) override;
    void OnOK() override;
    // Debugging: shows the page of the tabs (0 "Values": the fields, 1
    // "RAW": the YAML as the host gave it).
    void ShowPage(int page);

private:
    struct Layout;
    TFormYAMLDialog(Layout layout, bool isDebug, std::string caption, std::string info,
                    std::string yaml);
    static Layout MakeLayout(std::string_view yaml, bool isDebug);

    TEditFields fields_;
    bool isDebug_;
    std::string info_;
    std::string yamlIn_;
    std::string yamlOut_;
    platform::Rect placement_;
    std::string captionText_;
};

class TSystemDialog : public platform::Dialog {
public:
    TSystemDialog(std::string_view yaml, std::string caption, std::string info);

    TEditFields& EditFields() { return fields_; }
    // The list-form YAML of the fields as they stand.
    std::string Yaml() const;

    bool OnInitDialog() override;
    void OnControlNotify(int id, unsigned code) override;

private:
    struct Layout;
    TSystemDialog(Layout layout, std::string caption, std::string info);
    static Layout MakeLayout(std::string_view yaml);

    TEditFields fields_;
    std::string info_;
    platform::Rect placement_;
    std::string captionText_;
};

// The exports: the modal result (1 OK, 2 cancel, other codes as they come,
// -1 when the dialog failed), and the dialog result buffer.
int32_t YamlDialogShow(std::string_view captionToken, std::string_view infoToken,
                       std::string_view yaml, int32_t debugFlag);
int32_t SystemDialogShow(std::string_view captionToken, std::string_view infoToken,
                         std::string_view yaml);
int32_t YamlDialogGetDataLen();
int32_t YamlDialogGetData(char* dest, int32_t size);

}  // namespace oskel
