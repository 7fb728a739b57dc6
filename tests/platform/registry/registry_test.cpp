/*
 * Checks a registry kept in text files, one for each hive, through its public calls and through
 * the raw file. Most tests write with Registry and read back; others put text into the store file
 * themselves and then read it, or compare its bytes before and after a refused change. The current
 * user's hive is writable, while the machine's hive serves as a fallback for reads and is changed
 * through MachineStoreSetup. Writes are locked read-modify-write steps, so a malformed file stops
 * a write as well as a read, and a failed update leaves the file as it was.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/base/files.h"
#include "platform/registry/registry_store.h"
#include "tests/platform/registry/registry_test_support.h"

namespace {

using platform::Hive;
using platform::MachineStoreSetup;
using platform::Registry;
using platform::RegistryError;
using platform::ValueKind;

constexpr const char* kSettings = "Software\\Fernwald\\corvane\\Settings";

class RegistryTest : public testsupport::FreshHome {
protected:
    // Replaces the whole store file without going through Registry, so a test can supply text that
    // Registry would not write. The folder is made first because no store may exist yet, and the
    // temporary stream closes the file before the function returns.
    static void WriteRaw(Hive hive, const std::string& text) {
        platform::MakeDirectories(Registry::StoreFolder());
        std::ofstream(Registry::StoreFile(hive), std::ios::binary) << text;
    }
    // Expects the store file to exist, as the result is dereferenced at once.
    static std::string Raw(Hive hive) { return *platform::ReadFile(Registry::StoreFile(hive)); }
};

TEST_F(RegistryTest, ValuesKeepTheirKindAndAreNotConverted) {
    Registry::WriteString(kSettings, "InstallPath2020", "/opt/corvane");
    Registry::WriteDword(kSettings, "CorVaneMode", 0xFFFFFFFFu);
    Registry::WriteString(kSettings, "Empty", "");

    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, kSettings, "InstallPath2020"),
              "/opt/corvane");
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, kSettings, "CorVaneMode"), 0xFFFFFFFFu);
    // An empty text is a value, not a missing one.
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, kSettings, "Empty"), "");
    // The wrong kind reads as missing rather than reinterpreting bytes.
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, kSettings, "InstallPath2020"), std::nullopt);
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, kSettings, "CorVaneMode"), std::nullopt);
    EXPECT_EQ(Registry::KindOf(Hive::CurrentUser, kSettings, "CorVaneMode"), ValueKind::Dword);
    EXPECT_EQ(Registry::KindOf(Hive::CurrentUser, kSettings, "Missing"), std::nullopt);

    // Rewriting with the other kind replaces the value in its place.
    Registry::WriteDword(kSettings, "InstallPath2020", 7);
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, kSettings, "InstallPath2020"), 7u);
    // The entry that changed from text to number is still first, so replacing a value does not
    // move it to the end.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, kSettings),
              (std::vector<std::string>{"InstallPath2020", "CorVaneMode", "Empty"}));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    Registry::WriteString("Software\\Fernwald\\DebugOutput", "IsSilent_Bravik", "x");
    // Differs from the line above in case and kind, yet it addresses the same value. The later
    // checks find one name in its first spelling and the number in place of the text.
    Registry::WriteDword("SOFTWARE\\FERNWALD\\debugoutput", "issilent_bravik", 0);
    Registry::WriteString("software\\fernwald\\Ämter", "Größe", "1");

    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, "software\\fernwald\\DEBUGOUTPUT",
                                  "ISSILENT_BRAVIK"),
              0u);
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, "Software\\Fernwald"),
              (std::vector<std::string>{"DebugOutput", "Ämter"}));
    // The empty path is the root of the hive. Three spellings of the first key were written, and
    // one key exists.
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, ""), (std::vector<std::string>{"Software"}));
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, "Software\\Fernwald\\DebugOutput"),
              (std::vector<std::string>{"IsSilent_Bravik"}));
    // Latin-1 letters fold too.
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, "Software\\Fernwald\\ämter", "GRÖSSE"),
              std::nullopt);
    // Ö matches ö, but ß is not expanded to SS. That is why GRÖSSE above finds nothing while GRÖßE
    // finds the value.
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, "Software\\Fernwald\\ämter", "GRÖßE"), "1");
}

TEST_F(RegistryTest, KeyPathForms) {
    // One backslash at the start and one at the end are ignored, so this writes to the same key as
    // the plain path.
    Registry::WriteString("\\SOFTWARE\\Fernwald\\corvane\\Settings\\", "Language", "de");
    struct Case {
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {"Software\\Fernwald\\corvane\\Settings", true},
        {"\\software\\fernwald\\corvane\\settings", true},
        {"Software\\Fernwald\\corvane\\Settings\\", true},
        {"Software\\\\Fernwald\\corvane\\Settings", false},  // empty part
        {"Software/Fernwald/corvane/Settings", false},       // '/' is part of a name
        {"Software\\Fernwald\\corvane", false},              // the value is one level down
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, c.path, "Language").has_value(), c.found)
            << c.path;
    }
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, "Software\\Fernwald"));
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, ""));
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, "Software\\Other"));
    // A path with an empty part reads as missing, but writing to it is an error, because no key
    // could be made for it.
    EXPECT_THROW(Registry::WriteString("A\\\\B", "v", "x"), RegistryError);
}

TEST_F(RegistryTest, AwkwardNamesAndTextsSurviveTheFile) {
    // These names and texts contain what has a meaning in the file: equals signs, brackets,
    // comment signs, percent escapes, line breaks and outer blanks. Stored unescaped, many of them
    // would be read back as something else.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"", "default value of the key"},
        {"a=b", "x=y"},
        {"[not a header]", "[also not]"},
        {";comment-like", "; still data"},
        {"#hash", "#"},
        {"100%", "50% %41 literal"},
        {"back\\slash", "C:\\Rampel\\Designer\\"},
        {"line\nbreak", "two\r\nlines\n"},
        {" padded ", "  kept  "},
        {"tab\there", "\t"},
        {"Umlaut Ä", "Größe ✓"},
    };
    // The key name gets the same treatment, since it stands between brackets in its header line.
    const std::string key = "Software\\Odd ]key[ = %\\x";
    for (const auto& [name, text] : values) Registry::WriteString(key, name, text);
    Registry::WriteDword(key, "n", 4294967295u);

    // Parse the file as stored, bypassing anything held in memory.
    const auto root = platform::registry_detail::Parse(Raw(Hive::CurrentUser), "test");
    // Splitting gives the parts Software, "Odd ]key[ = %" and x, and Walk follows them down from
    // the parsed root.
    const auto parts = *platform::registry_detail::SplitKeyPath(key);
    const auto* k = platform::registry_detail::Walk(root, parts);
    ASSERT_NE(k, nullptr);
    // The extra value is the number written after the texts. The test must stop here on a
    // mismatch, because the loop below indexes by position and relies on the order of writing.
    ASSERT_EQ(k->values.size(), values.size() + 1);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(k->values[i].name, values[i].first);
        EXPECT_EQ(k->values[i].text, values[i].second) << values[i].first;
    }
    EXPECT_EQ(k->values.back().number, 4294967295u);
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, "Software"),
              (std::vector<std::string>{"Odd ]key[ = %"}));
}

TEST_F(RegistryTest, LocalMachineIsReadOnlyAndServesAsFallback) {
    // Written as raw text because Registry refuses to write to this hive.
    WriteRaw(Hive::LocalMachine,
             "[Software\\Fernwald\\corvane\\Settings]\n"
             "InstallPath=sz:/srv/machine\n"
             "InstallPath2020=sz:/srv/machine2020\n"
             "CorVaneMode=dword:3\n");
    Registry::WriteString(kSettings, "InstallPath2020", "/home/user2020");

    EXPECT_EQ(Registry::ReadString(Hive::LocalMachine, kSettings, "InstallPath"), "/srv/machine");
    EXPECT_EQ(Registry::ReadStringAnyHive(kSettings, "InstallPath"), "/srv/machine");
    // The value exists in both hives and the user's one wins. InstallPath above is found in the
    // machine hive since the user has none.
    EXPECT_EQ(Registry::ReadStringAnyHive(kSettings, "InstallPath2020"), "/home/user2020");
    EXPECT_EQ(Registry::ReadDwordAnyHive(kSettings, "CorVaneMode"), 3u);
    EXPECT_EQ(Registry::ReadStringAnyHive(kSettings, "Nowhere"), std::nullopt);

    EXPECT_THROW(Registry::WriteString(Hive::LocalMachine, kSettings, "InstallPath", "x"),
                 RegistryError);
    EXPECT_THROW(Registry::WriteDword(Hive::LocalMachine, kSettings, "CorVaneMode", 1),
                 RegistryError);
    // Makes sure that the refused writes did not change the value before they threw.
    EXPECT_EQ(Registry::ReadString(Hive::LocalMachine, kSettings, "InstallPath"), "/srv/machine");
    // Naming the current user explicitly is an ordinary write.
    Registry::WriteDword(Hive::CurrentUser, kSettings, "CorVaneMode", 9);
    EXPECT_EQ(Registry::ReadDwordAnyHive(kSettings, "CorVaneMode"), 9u);

    // The separate way to change the machine hive. It replaces one value and keeps the others of
    // the key, as the next checks show.
    MachineStoreSetup::WriteString(kSettings, "InstallPath", "/srv/other");
    EXPECT_EQ(Registry::ReadString(Hive::LocalMachine, kSettings, "InstallPath"), "/srv/other");
    EXPECT_EQ(Registry::ReadString(Hive::LocalMachine, kSettings, "InstallPath2020"),
              "/srv/machine2020");
}

TEST_F(RegistryTest, DeletingValuesAndWholeTrees) {
    // Writing creates the missing keys on the way, so A and B come into being here without a
    // CreateKey.
    Registry::WriteString("Software\\A\\B\\C", "v", "1");
    Registry::WriteString("Software\\A\\B", "w", "2");
    Registry::WriteString("Software\\A\\D", "x", "3");
    Registry::CreateKey("Software\\A\\Empty");

    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, "Software\\A\\Empty"));
    // The result tells whether something was removed: true the first time, in another spelling,
    // then false for the same value and for a missing key.
    EXPECT_TRUE(Registry::DeleteValue("software\\a\\b", "W"));
    EXPECT_FALSE(Registry::DeleteValue("Software\\A\\B", "w"));
    EXPECT_FALSE(Registry::DeleteValue("Software\\Missing", "w"));
    // The key stays when its last value goes.
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, "Software\\A\\B"));

    // Removes the key with everything below it, so C goes too, while its sibling D stays.
    EXPECT_TRUE(Registry::DeleteKey("Software\\A\\B"));
    EXPECT_FALSE(Registry::KeyExists(Hive::CurrentUser, "Software\\A\\B\\C"));
    EXPECT_FALSE(Registry::DeleteKey("Software\\A\\B"));
    // The root cannot be deleted; the call answers false instead of throwing.
    EXPECT_FALSE(Registry::DeleteKey(""));
    EXPECT_EQ(Registry::SubKeys(Hive::CurrentUser, "Software\\A"),
              (std::vector<std::string>{"D", "Empty"}));
}

TEST_F(RegistryTest, StoreFilesArePrivate) {
    Registry::EnsureStore();
    struct stat st {};
    ASSERT_EQ(stat(Registry::StoreFile(Hive::CurrentUser).c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. The file is for its owner to
    // read and write, and the folder below also needs the execute bit to be entered.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(Registry::StoreFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Registry::WriteString(kSettings, "Language", "de");
    // Checked again after a write, because saving must not loosen the mode.
    ASSERT_EQ(stat(Registry::StoreFile(Hive::CurrentUser).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // EnsureStore leaves an existing store alone.
    Registry::EnsureStore();
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, kSettings, "Language"), "de");
}

TEST_F(RegistryTest, MalformedStoreIsReportedAndNeverOverwritten) {
    // One error in each text, among them a number one above the 32-bit maximum, an escape cut
    // short after one digit, v and V as duplicates because names ignore case, and a key path with
    // an empty part.
    const std::string cases[] = {
        "Name=sz:before any key\n",
        "[Software\n",
        "[Software]\nNoEquals\n",
        "[Software]\nv=binary:00\n",
        "[Software]\nv=dword:4294967296\n",
        "[Software]\nv=dword:-1\n",
        "[Software]\nv=sz:bad %4\n",
        "[Software]\nv=sz:1\nV=sz:2\n",
        "[Software\\\\Twice]\n",
    };
    for (const std::string& text : cases) {
        WriteRaw(Hive::CurrentUser, text);
        EXPECT_THROW(Registry::ReadString(Hive::CurrentUser, "Software", "v"), RegistryError)
            << text;
        // A write has to parse the old content first, so it fails here too and cannot replace a
        // file that someone might still repair.
        EXPECT_THROW(Registry::WriteString("Software", "v", "new"), RegistryError) << text;
        EXPECT_EQ(Raw(Hive::CurrentUser), text);
    }
    try {
        WriteRaw(Hive::CurrentUser, "; ok\n[Software]\nv=sz:1\nbroken\n");
        Registry::ReadString(Hive::CurrentUser, "Software", "v");
        FAIL() << "no error";
    } catch (const RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("hkcu.reg"), std::string::npos) << e.what();
    }
}

TEST_F(RegistryTest, HandEditedFileIsAccepted) {
    // CR LF line ends, comments, blank lines, values of the root key.
    WriteRaw(
        Hive::CurrentUser,
        "; edited by hand\r\n\r\n[]\r\nroot=sz:r\r\n# note\r\n[Software\\X]\r\nn=dword:42\r\n");
    // The header [] opens the root key, which is read with an empty path.
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, "", "root"), "r");
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, "software\\x", "N"), 42u);
    // A later edit of the file is seen even by a reader that read it before.
    WriteRaw(Hive::CurrentUser, "[Software\\X]\nn=dword:43\n");
    // The reads above had already loaded the file, so an answer from stale memory would still be
    // 42.
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, "Software\\X", "n"), 43u);
}

// Two processes write different values of one key at the same time; the
// locked read-modify-write must keep every value of both.
TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing) {
    constexpr int kRounds = 200;
    // Creates the store before the fork, so both children start from an existing one.
    Registry::EnsureStore();
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int status = 0;
            // No exception may leave this block, or the child would unwind into the test framework
            // and run on as a second copy of it. The error becomes exit status 1 for the parent to
            // check.
            try {
                for (int i = 0; i < kRounds; ++i) {
                    const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
                    // Odd rounds write numbers and even rounds texts, under names such as w0_0 and
                    // w1_199 that the two children do not share.
                    if (i % 2)
                        Registry::WriteDword(kSettings, name, static_cast<uint32_t>(i));
                    else
                        Registry::WriteString(kSettings, name, name);
                }
            } catch (...) {
                status = 1;
            }
            // Ends the child at once, without the exit handlers and buffered output it inherited
            // from the parent.
            _exit(status);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status to read, so this is checked first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // Two writers with 200 rounds each make 400 values. Had one child saved over a state it read
    // before the other's write, some would be missing.
    EXPECT_EQ(Registry::ValueNames(Hive::CurrentUser, kSettings).size(), 2u * kRounds);
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < kRounds; ++i) {
            const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
            if (i % 2)
                EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, kSettings, name),
                          static_cast<uint32_t>(i));
            else
                EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, kSettings, name), name);
        }
    }
    // No temporary or stray files are left beside the store.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Registry::StoreFolder()))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    // The lock file stays beside the store after use; its presence is expected.
    EXPECT_EQ(files, (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
}

TEST_F(RegistryTest, UpdateIsOneStepAndAllOrNothing) {
    Registry::WriteString(kSettings, "Language", "de");
    Registry::Update([](platform::RegistryEditor& e) {
        e.WriteDword(kSettings, "CorVaneMode", 1);
        // Reads inside the step see its own earlier changes.
        EXPECT_EQ(e.ReadDword(kSettings, "corvanemode"), 1u);
        // Deletes a value stored before the update, so the step is seen to work on the existing
        // content as well as on its own changes.
        EXPECT_TRUE(e.DeleteValue(kSettings, "Language"));
        EXPECT_FALSE(e.KeyExists("Software\\New"));
        e.CreateKey("Software\\New");
        EXPECT_TRUE(e.KeyExists("Software\\New"));
    });
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, kSettings, "CorVaneMode"), 1u);
    EXPECT_EQ(Registry::ReadString(Hive::CurrentUser, kSettings, "Language"), std::nullopt);

    // Taken after the successful update, so both failed ones below can be compared with it byte by
    // byte.
    const std::string before = Raw(Hive::CurrentUser);
    EXPECT_THROW(Registry::Update([](platform::RegistryEditor& e) {
                     // A valid change ahead of the bad one. It must be dropped as well, which the
                     // final read of 1 confirms.
                     e.WriteDword(kSettings, "CorVaneMode", 2);
                     e.WriteString("Bad\\\\Path", "v", "x");  // throws: nothing is saved
                 }),
                 RegistryError);
    EXPECT_THROW(Registry::Update([](platform::RegistryEditor& e) {
                     // Deletes nearly everything and then throws an error that is not the
                     // registry's own. It must reach the caller with its type unchanged, and the
                     // deletion must not be saved.
                     e.DeleteKey("Software");
                     throw std::runtime_error("caller gave up");
                 }),
                 std::runtime_error);
    EXPECT_EQ(Raw(Hive::CurrentUser), before);
    EXPECT_EQ(Registry::ReadDword(Hive::CurrentUser, kSettings, "CorVaneMode"), 1u);
}

}  // namespace
