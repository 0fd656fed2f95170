/*
 * Expands a robot's include lines into one token stream. read_tokens makes a one-use
 * IncludeReader, whose read passes the main file to expand. expand copies each token to the stream
 * and hands each well-formed top-level include line to include, which checks the name, asks the
 * loader for the file, refuses cycles, repeats and files that are too big, adds the file to the
 * sources and calls expand on it. The chain of lowercase names open now is pushed and popped
 * around each recursion, while included_ keeps every file ever included. Each file's own end token
 * is dropped, and read appends one end token for the main file.
 */
#include "lang/includes.h"

#include <cctype>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "machine/rac_format.h"

namespace gearfray::robots {
namespace {

class IncludeReader {
 public:
  IncludeReader(Sources& sources, const IncludeLoader& loader, TokenStream& tokens)
      : sources_(sources), loader_(loader), tokens_(tokens) {}

  void read(std::uint32_t main_file) {
    // The main file starts the chain and stays at its bottom, so an include naming it at any depth
    // is reported as a cycle.
    std::vector<std::string> chain{lower(sources_.file(main_file).name)};
    expand(main_file, chain);
    const SourceFile& main = sources_.file(main_file);
    Token end;
    end.kind = Tok::kEnd;
    end.file = main_file;
    // The count of line starts is the number of the last line, the one whose start
    // line_starts.back() gives.
    end.line = static_cast<std::uint32_t>(main.line_starts.size());
    // Just after the last line's text, before a carriage return ending it.
    end.start =
        main.text.data() + main.line_starts.back() + sources_.line_text(main_file, end.line).size();
    tokens_.append(tokens_.keep({end}).front());
  }

 private:
  // Whether one more source file (an include) keeps inside the loader's
  // limit on the files a robot names and the bound on all its source;
  // reports at the include line when not.
  bool room_for_include(const Token& at, const IncludeFile& found) {
    // Sources already holds the main file, so once it holds kMaxFiles files no more fit, and the
    // message counts kMaxFiles - 1 include files.
    if (sources_.size() >= kMaxFiles) {
      sources_.report(at, "too many include files: a robot may have at most " +
                              std::to_string(kMaxFiles - 1) + ", besides its own source");
      return false;
    }
    if (sources_.source_bytes() + found.text.size() > kMaxTotalSourceBytes) {
      sources_.report(at, "the include files are too big together: a robot's source, its include "
                          "files counted, may hold at most " +
                              std::to_string(kMaxTotalSourceBytes / 1024) + " KB");
      return false;
    }
    return true;
  }

  // Appends the tokens of `file` to the token stream, with the tokens of
  // every file it includes in place of its include lines. `chain` holds the
  // files being included now, to find cycles.
  void expand(std::uint32_t file, std::vector<std::string>& chain) {
    const std::vector<Token>& tokens = tokens_.keep(tokenize(sources_.file(file).text, file));
    // Counts open braces; a '}' at depth 0 leaves it at 0, so a stray brace cannot make a later
    // include look top-level.
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      // Each file's own end token is dropped; read appends the single end token after the main
      // file.
      if (t.kind == Tok::kEnd) break;
      if (t.kind == Tok::kLeftBrace) ++depth;
      if (t.kind == Tok::kRightBrace && depth > 0) --depth;
      if (t.kind != Tok::kInclude) {
        tokens_.append(t);
        continue;
      }
      // tokens always ends in an end token and t is not one, so i + 1 is within the vector.
      const Token& name = tokens[i + 1];
      if (name.kind != Tok::kString) {
        sources_.report_at(
            t.file, t.line, sources_.end_column_of(t),
            "after 'include' write the file name in quotes, like include \"tactics.rin\";");
        continue;
      }
      i += 1;
      // name is a string and not the end token, so i + 1 exists here too; a missing ';' is
      // reported but the include still goes ahead.
      if (tokens[i + 1].kind == Tok::kSemicolon)
        i += 1;
      else
        sources_.report_at(name.file, name.line, sources_.end_column_of(name),
                           "missing ';' after the include line");
      if (depth > 0) {
        sources_.report(t, "'include' belongs outside functions, at the top level of the file");
        continue;
      }
      include(t, name, chain);
    }
  }

  void include(const Token& at, const Token& name_token, std::vector<std::string>& chain) {
    std::string name = name_token.key();
    const auto bad_char = [](char c) {
      return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
    };
    // Only letters, digits, '_', '-' and '.' pass, which rules out '/', '\' and ':'; a leading '.'
    // is refused too.
    bool plain = !name.empty() && name.size() <= kMaxNameChars && name[0] != '.';
    for (char c : name) plain = plain && !bad_char(c);
    constexpr const char* kNotInThisFolder =
        "an include file must be a file in this folder, named like "
        "\"tactics.rin\" (no folders, no drive letters)";
    if (!plain) {
      sources_.report(name_token, kNotInThisFolder);
      return;
    }
    const std::size_t dot = name.rfind('.');
    // A name without a dot gets the extension: "tactics" is looked up as "tactics.RIN", while
    // "tactics.Rin" passes the lowercase check unchanged.
    if (dot == std::string::npos) {
      name += ".RIN";
    } else if (lower(name.substr(dot)) != ".rin") {
      sources_.report(name_token, "an include file's name ends in .RIN, like \"tactics.rin\"");
      return;
    }
    // chain holds the main file plus each open include, so at most kMaxIncludeDepth include files
    // nest below the main one.
    if (static_cast<int>(chain.size()) > kMaxIncludeDepth) {
      sources_.report(at, "includes are nested too deeply (more than " +
                              std::to_string(kMaxIncludeDepth) + " files inside each other)");
      return;
    }
    // An empty loader finds nothing, so every include is then reported as not found.
    std::optional<IncludeFile> found = loader_ ? loader_(name) : std::nullopt;
    if (!found) {
      sources_.report(name_token, "cannot find the include file " + name + " in this folder");
      return;
    }
    if (found->outside_folder) {
      sources_.report(name_token, kNotInThisFolder);
      return;
    }
    const std::string key = lower(found->name);
    // Checked before the repeat check, so a cycle is reported even for a file already included.
    // Example: with chain main, a, b and b including a, the message lists a -> b -> a.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (chain[i] != key) continue;
      std::string cycle;
      for (std::size_t j = i; j < chain.size(); ++j)
        cycle += sources_.file_name_of(chain[j]) + " -> ";
      sources_.report(name_token, "include cycle: " + cycle + found->name);
      return;
    }
    // A repeat is skipped without an error; keys are lowercase, so "A.rin" and "a.RIN" count as
    // one file.
    if (!included_.emplace(key).second) return;  // each file is included once
    if (found->text.size() > kMaxSourceBytes) {
      sources_.report(name_token, "the include file " + found->name + " is too big");
      return;
    }
    if (!room_for_include(name_token, *found)) return;
    // The file joins the sources only after every check passes, so a refused include counts
    // against neither the file nor the byte limit.
    const std::uint32_t file = sources_.add_file(found->name, {}, std::move(found->text));
    chain.push_back(key);
    expand(file, chain);
    chain.pop_back();
  }

  Sources& sources_;
  const IncludeLoader& loader_;
  TokenStream& tokens_;
  // Every include key expanded so far, unlike chain, which holds only the ones open now.
  std::unordered_set<std::string> included_;
};

}  // namespace

void read_tokens(std::uint32_t main_file, Sources& sources, const IncludeLoader& loader,
                 TokenStream& tokens) {
  IncludeReader(sources, loader, tokens).read(main_file);
}

}  // namespace gearfray::robots
