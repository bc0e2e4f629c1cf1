/*
 * Builds every text that comes from the option table: the --help page, the version line, troff for
 * the manual's synopsis and options, and bash, zsh and fish completion scripts. Hidden options
 * appear in none of them. Options marked OrPrevious share a bracket with the option before them.
 * Alone options are left off the usage line and the first synopsis line. Each public handler
 * prints its text to standard output and sets finished on the Arguments.
 */
#include "OptionTexts.h"

#include "Messages.h"
#include "Troff.h"
#include "core/ProductInfo.h"
#include "core/codecs/PictureFormats.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace cli {

namespace {

// `items` after `first`, a blank between two, wrapped within 80 columns;
// further lines are indented as deep as `first`.
std::string Wrap(const std::vector<std::string>& items, const std::string& first)
{
    constexpr size_t kWidth = 80;
    std::string s = first;
    size_t lineStart = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // lineStart is where the current line begins in s, and the check counts the blank before
        // the item. With first "Usage: varnolite-convert " (25 characters), an item that would
        // pass column 80 starts a new line indented 25 blanks. The first item is never moved,
        // however long.
        if (i > 0 && s.size() - lineStart + 1 + items[i].size() > kWidth) {
            s += '\n';
            lineStart = s.size();
            s += std::string(first.size(), ' ');
        } else if (i > 0) {
            s += ' ';
        }
        s += items[i];
    }
    // Empty items still give first and a newline.
    return s + '\n';
}

// The list of formats grows with the format table, so the paragraph is wrapped
// here; '~' is a space that does not break.
std::string About()
{
    const std::string text =
        "Turns a picture (" + PictureFormatNames() +
        ") into a web page painted with coloured text: one character of TEXT per sample of the "
        "picture, in that pixel's colour. On a terminal it shows the picture as coloured text "
        "instead, as wide as the window. PICTURE~- reads the picture from standard input, as does "
        "no PICTURE when a file or pipe is there; otherwise the built-in sample picture is "
        "converted.";
    std::vector<std::string> words;
    // The text is split at every blank. At the end find gives npos, clamped to the size, so the
    // last word is kept and pos passes the size.
    for (size_t pos = 0; pos <= text.size();) {
        const size_t end = std::min(text.find(' ', pos), text.size());
        words.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    std::string wrapped = Wrap(words, "");
    // Replacing '~' only after wrapping lets "PICTURE~-" be measured as one word, so it is never
    // split across lines.
    std::ranges::replace(wrapped, '~', ' ');
    return wrapped;
}

// The usage line's bracketed items: "[PICTURE]", then the options, those
// that exclude each other in one pair of brackets.
std::vector<std::string> UsageItems()
{
    std::vector<std::string> items = {"[PICTURE]..."};
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Alone || o.usage == Option::Usage::Hidden)
            continue;
        // The short name is preferred, and usageValue, such as "html|ansi", is shown in place of
        // the argument's name.
        std::string item = o.shortName != nullptr ? o.shortName : o.longName;
        if (o.argument != nullptr)
            item += std::string(" ") + (o.usageValue.empty() ? o.argument : o.usageValue);
        // The item goes inside the previous bracket, before its ']': "[-a X]" becomes "[-a X |
        // -b]". The size check keeps it off "[PICTURE]...", whose last character is not ']'.
        if (o.usage == Option::Usage::OrPrevious && items.size() > 1)
            items.back().insert(items.back().size() - 1, " | " + item);
        else
            items.push_back("[" + item + "]");
    }
    return items;
}

std::string Usage()
{
    std::string s = Wrap(UsageItems(), std::string("Usage: ") + kProgram + " ");
    s += "\n" + About() + "\n";

    // Each option's help starts in this column.
    constexpr size_t kHelpColumn = 24;
    const std::string indent(kHelpColumn, ' ');
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        std::string line = "  ";
        // Four blanks stand in for a missing short name and its ", ", so long names line up.
        line += o.shortName != nullptr ? std::string(o.shortName) + ", " : "    ";
        line += o.longName;
        if (o.argument != nullptr)
            line += std::string(" ") + o.argument;
        // A long option name puts its help on a line of its own.
        if (line.size() + 2 > kHelpColumn)
            line += '\n' + indent;
        else
            line.resize(kHelpColumn, ' ');
        // Each newline in the help is followed by the indent, so continuation lines stay in the
        // help column.
        for (char c : o.help) {
            line += c;
            if (c == '\n')
                line += indent;
        }
        s += line + '\n';
    }
    s += "\nExit status: 0 when every picture was converted, 1 when any failed, 2 when\n"
         "the command itself was wrong.\n";
    s += std::string("\nReport bugs at ") + kProductBugAddress + "\n";
    return s;
}

// The manual page's synopsis in troff: the usage line's items, then the
// options given alone.
std::string ManualSynopsis()
{
    std::string s = ".B " + std::string(kProgram) + "\n.RI [ PICTURE ]...\n";
    const std::vector<Option>& options = Options();
    for (size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        if (o.usage == Option::Usage::Alone || o.usage == Option::Usage::Hidden)
            continue;
        // A group "-a | -b" without arguments gives ".RB [ " with a's name, then "|", then ".B "
        // with b's name and " ]".
        const bool opens = o.usage != Option::Usage::OrPrevious;
        const bool closes =
            i + 1 == options.size() || options[i + 1].usage != Option::Usage::OrPrevious;
        const std::string name =
            troff::OptionName(o.shortName != nullptr ? o.shortName : o.longName);
        if (!opens)
            s += "|\n";
        s += opens ? ".RB [ " + name : ".B " + name;
        if (o.argument == nullptr) {
            s += closes ? " ]\n" : "\n";
            continue;
        }
        const std::string value =
            troff::Escape(o.usageValue.empty() ? std::string(o.argument) : o.usageValue);
        // The value gets an italic request of its own. .IR alternates italic and roman, so a
        // closing " ]" stays roman.
        s += "\n" + std::string(closes ? ".IR " : ".I ") + value + (closes ? " ]\n" : "\n");
    }
    std::string alone;
    for (const Option& o : options) {
        // Alone options go on a second synopsis line after .br, their names joined by a quoted " |
        // ".
        if (o.usage == Option::Usage::Alone)
            alone += std::string(alone.empty() ? "" : " \" | \" ") + troff::OptionName(o.longName);
    }
    if (!alone.empty())
        s += ".br\n.B " + std::string(kProgram) + "\n.BR " + alone + "\n";
    return s;
}

// The manual page's options in troff: each option's help as a sentence,
// then its further sentences.
std::string ManualOptions()
{
    std::string s;
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        const std::string name = troff::OptionName(o.longName);
        const std::string argument = o.argument != nullptr ? o.argument : "";
        s += ".TP\n";
        if (o.shortName != nullptr) {
            // .BR alternates bold and roman, so the ", " between the names is roman. The argument
            // follows in italics, switched by \fI and \fR inside quotes.
            s += ".BR " + troff::OptionName(o.shortName) + " \", \" " + name;
            if (!argument.empty())
                s += " \" \\fI" + troff::Escape(argument) + "\\fR\"";
        } else {
            s += argument.empty() ? ".B " + name
                                  : ".BI " + name + " \" " + troff::Escape(argument) + "\"";
        }
        s += "\n" + troff::EscapeItalicising(troff::AsSentence(o.help), argument) + "\n";
        if (!o.details.empty())
            s += troff::EscapeItalicising(o.details, argument) + "\n";
    }
    return s;
}

// The words of an option's usage value: "html|ansi" gives html and ansi.
std::vector<std::string> CompletionWords(const Option& o)
{
    std::vector<std::string> words;
    size_t start = 0;
    // Splits at each '|': "html|ansi" gives html and ansi, and an empty usageValue gives one empty
    // word.
    for (size_t bar; (bar = o.usageValue.find('|', start)) != std::string::npos; start = bar + 1)
        words.push_back(o.usageValue.substr(start, bar - start));
    words.push_back(o.usageValue.substr(start));
    return words;
}

// If the first word is empty, the separator is dropped before the next word: {"", "x"} gives "x".
std::string Joined(const std::vector<std::string>& words, const char* between)
{
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : between) + w;
    return s;
}

// An option's help on one line, without the characters the shells' quoting
// or zsh's option specs give a meaning.
std::string OneLineHelp(const Option& o)
{
    std::string h;
    // Newlines become blanks. Quotes, brackets, colon and backslash are dropped, because the help
    // goes inside single quotes and zsh's [...] description.
    for (char c : o.help) {
        if (c == '\n')
            h += ' ';
        else if (std::string_view("'[]:\\\"").find(c) == std::string_view::npos)
            h += c;
    }
    return h;
}

std::string BashCompletions()
{
    std::vector<std::string> all;
    std::string cases;
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        std::vector<std::string> names = {o.longName};
        if (o.shortName != nullptr)
            names.insert(names.begin(), o.shortName);
        all.insert(all.end(), names.begin(), names.end());
        // An option without a value needs no case; its names only join the list offered for words
        // that start with '-'.
        if (o.argument == nullptr)
            continue;
        // Completion kinds other than File, Folder or Words offer nothing for the value.
        std::string action = "COMPREPLY=()";
        if (o.complete == Option::Complete::File)
            action = "COMPREPLY=($(compgen -f -- \"$cur\"))";
        else if (o.complete == Option::Complete::Folder)
            action = "COMPREPLY=($(compgen -d -- \"$cur\"))";
        else if (o.complete == Option::Complete::Words)
            action =
                "COMPREPLY=($(compgen -W '" + Joined(CompletionWords(o), " ") + "' -- \"$cur\"))";
        // Matching the previous word, e.g. "-o|--output)", completes that option's value and
        // returns before the generic branch.
        cases += "    " + Joined(names, "|") + ")\n        " + action + "\n        return ;;\n";
    }
    // When the previous word takes no value, a word starting with '-' completes from every option
    // name, and any other word completes as a file name.
    return std::string("# bash completion for ") + kProgram + "; made by " + kProgram +
           " --completions bash\n"
           "_varnolite_convert()\n{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n" +
           cases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           Joined(all, " ") +
           "' -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _varnolite_convert " +
           kProgram + "\n";
}

std::string ZshCompletions()
{
    std::string s = std::string("#compdef ") + kProgram + "\n# made by " + kProgram +
                    " --completions zsh\n_arguments -s \\\n";
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        std::string value;
        if (o.argument != nullptr) {
            // The ":message:action" part for the value. For other completion kinds the action is a
            // blank, which leaves only the message.
            value = std::string(":") + o.argument + ":";
            if (o.complete == Option::Complete::File)
                value += "_files";
            else if (o.complete == Option::Complete::Folder)
                value += "_files -/";
            else if (o.complete == Option::Complete::Words)
                value += "(" + Joined(CompletionWords(o), " ") + ")";
            else
                value += " ";
        }
        const std::string described = "[" + OneLineHelp(o) + "]" + value;
        // The parenthesised list makes the two names exclude each other, and the {short,long}
        // brace gives one spec for both names.
        if (o.shortName != nullptr)
            s += "  '(" + std::string(o.shortName) + " " + o.longName + ")'{" + o.shortName + "," +
                 o.longName + "}'" + described + "' \\\n";
        else
            s += "  '" + std::string(o.longName) + (o.argument != nullptr ? "=" : "") + described +
                 "' \\\n";
    }
    // Any number of remaining words complete as picture files.
    return s + "  '*:picture:_files'\n";
}

std::string FishCompletions()
{
    std::string s = std::string("# fish completions for ") + kProgram + "; made by " + kProgram +
                    " --completions fish\n";
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        s += std::string("complete -c ") + kProgram;
        // The pointer arithmetic drops the leading dash from the short name and both dashes from
        // the long name, as fish's -s and -l expect.
        if (o.shortName != nullptr)
            s += std::string(" -s ") + (o.shortName + 1);
        s += std::string(" -l ") + (o.longName + 2);
        if (o.argument != nullptr) {
            // -r requires a value and allows files; -x requires a value and allows no files, so
            // only the listed words or directories are offered.
            if (o.complete == Option::Complete::File)
                s += " -r -F";
            else if (o.complete == Option::Complete::Folder)
                s += " -x -a '(__fish_complete_directories)'";
            else if (o.complete == Option::Complete::Words)
                s += " -x -a '" + Joined(CompletionWords(o), " ") + "'";
            else
                s += " -x";
        }
        s += " -d '" + OneLineHelp(o) + "'\n";
    }
    return s;
}

} // namespace

// The unused name and value parameters keep the signature every option handler shares.
void PrintUsage(Arguments& a, const std::string&, const std::string&)
{
    std::fputs(Usage().c_str(), stdout);
    a.finished = true;
}

void PrintVersion(Arguments& a, const std::string&, const std::string&)
{
    std::printf("%s %s\n", kProgram, kProductVersion);
    a.finished = true;
}

void PrintManualSection(Arguments& a, const std::string& name, const std::string& section)
{
    // The section is checked before anything is printed, so a wrong one prints nothing and ends in
    // UsageError, exit status 2.
    if (section != "synopsis" && section != "options")
        throw UsageError{name + " takes synopsis or options, not \"" + section + "\"."};
    std::fputs((section == "synopsis" ? ManualSynopsis() : ManualOptions()).c_str(), stdout);
    a.finished = true;
}

// As with manual sections, an unknown shell throws before any output.
void PrintCompletions(Arguments& a, const std::string& name, const std::string& shell)
{
    std::string script;
    if (shell == "bash")
        script = BashCompletions();
    else if (shell == "zsh")
        script = ZshCompletions();
    else if (shell == "fish")
        script = FishCompletions();
    else
        throw UsageError{name + " takes bash, zsh or fish, not \"" + shell + "\"."};
    std::fputs(script.c_str(), stdout);
    a.finished = true;
}

} // namespace cli
