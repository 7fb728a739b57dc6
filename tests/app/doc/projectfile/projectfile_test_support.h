// Helpers of the project-file tests: a tokenizer that records its errors, a
// wall store over a plain vector, golden files and a fixed time zone.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/doc/projectfile/wall_block.h"
#include "app/doc/tokenizer.h"
#include "app/model/wall.h"

namespace pftest {

// Records every error as "number@line".
class RecordingLexic : public c_MemoryLexic {
public:
    using c_MemoryLexic::c_MemoryLexic;
    void ReportError(int number, int line, const std::string& text) override {
        errors.push_back(std::to_string(number) + "@" + std::to_string(line));
        texts.push_back(text);
    }
    std::vector<std::string> errors;
    std::vector<std::string> texts;
};

struct TextHolder {
    std::string text;
};

// A recording tokenizer over its own copy of the text, standing on the first
// token.  `chunk` limits the bytes per read, to cross window refills.
class TextLexic : private TextHolder, public RecordingLexic {
public:
    explicit TextLexic(std::string t, int chunk = 0)
        : TextHolder{std::move(t)}, RecordingLexic(text, chunk) {
        NextToken();
    }
};

inline std::unique_ptr<TextLexic> Start(const std::string& text, int chunk = 0) {
    return std::make_unique<TextLexic>(text, chunk);
}

// Walls by number, as the document's id array keeps them.
class VectorWallStore : public WallStore {
public:
    void Clear() override { walls.clear(); }
    int FirstFreeNumber() const override {
        if (walls.empty()) return 1;
        for (std::size_t i = 1; i < walls.size(); ++i) {
            if (!walls[i]) return int(i);
        }
        return int(walls.size());
    }
    bool Store(std::unique_ptr<c_Wall>& wall) override {
        const int n = wall->m_number;
        if (n < 0 || n > 10000) return false;
        if (std::size_t(n) < walls.size() && walls[std::size_t(n)]) return false;
        if (std::size_t(n) >= walls.size()) walls.resize(std::size_t(n) + 1);
        walls[std::size_t(n)] = std::move(wall);
        return true;
    }
    c_Wall* At(int n) const {
        return n >= 0 && std::size_t(n) < walls.size() ? walls[std::size_t(n)].get() : nullptr;
    }
    std::vector<const c_Wall*> InOrder() const {
        std::vector<const c_Wall*> out;
        for (const auto& w : walls) {
            if (w) out.push_back(w.get());
        }
        return out;
    }
    std::vector<std::unique_ptr<c_Wall>> walls;
};

inline std::string SourcePath(const std::string& relative) {
    return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

inline std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(SourcePath(relative), std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Golden(const std::string& name) {
    return ReadSourceFile("tests/golden/projectfile/" + name);
}

// Runs the code with the given POSIX time zone and restores the previous one.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            m_had = true;
            m_old = old;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

}  // namespace pftest
