#include "front/usage.h"

#include <QCommandLineOption>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vernoll::front {

namespace {

constexpr int kWidth = 79;  // a terminal's line, less the column a terminal may wrap at

QString str(const char* text) {
    return QString::fromUtf8(text);
}

// "--csv FILE", as help texts name an option.
QString label(const Option& option) {
    QString text = QStringLiteral("--") + str(option.name);
    if (option.value) text += QLatin1Char(' ') + str(option.value);
    return text;
}

QList<Option> shown(const QList<Option>& options) {
    QList<Option> visible;
    for (const Option& o : options)
        if (!o.hidden) visible << o;
    return visible;
}

// `text` broken into lines of at most kWidth columns, every line after the first indented by
// `indent` blanks (the first line is where the caller left the cursor, at `column`).
QString wrapped(const QString& text, int column, int indent) {
    QString out;
    int at = column;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (at > indent && at + 1 + word.size() > kWidth) {
            out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
            at = indent;
        } else if (at > indent) {
            out += QLatin1Char(' ');
            ++at;
        }
        out += word;
        at += int(word.size());
    }
    return out;
}

// Two columns: the labels, and their texts wrapped beside them.
QString table(const QList<QPair<QString, QString>>& rows) {
    int width = 0;
    for (const auto& [name, text] : rows) width = std::max(width, int(name.size()));
    const int indent = 2 + width + 2;
    QString out;
    for (const auto& [name, text] : rows)
        out += QStringLiteral("  ") + name.leftJustified(width + 2) +
               wrapped(text, indent, indent) + QLatin1Char('\n');
    return out;
}

QString paragraphs(const QString& text) {
    QString out;
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        out += wrapped(paragraph.simplified(), 0, 0) + QStringLiteral("\n\n");
    return out;
}

// ---- man(7) ----

// Text as roff prints it: dashes as the minus a reader can copy into a shell, backslashes
// escaped, and every character beyond ASCII by its code point, whatever the manual's locale.
QString roff(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else if (c.unicode() > 0x7E)
            out += QStringLiteral("\\[u%1]").arg(QString::number(c.unicode(), 16).toUpper(), 4,
                                                 QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A line of text; one that starts with a control character would be read as a request.
QString roffLine(const QString& text) {
    const QString line = roff(text.simplified());
    if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
        return QStringLiteral("\\&") + line + QLatin1Char('\n');
    return line + QLatin1Char('\n');
}

QString roffParagraphs(const QString& text) {
    QString out;
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        if (!out.isEmpty()) out += QStringLiteral(".PP\n");
        out += roffLine(paragraph);
    }
    return out;
}

QString roffOption(const QString& tag, const QString& text) {
    return QStringLiteral(".TP\n") + tag + QLatin1Char('\n') + roffLine(text);
}

QString roffOptions(const QList<Option>& options) {
    QString out;
    for (const Option& o : shown(options)) {
        QString tag = QStringLiteral("\\fB\\-\\-") + roff(str(o.name)) + QStringLiteral("\\fR");
        if (o.value) tag += QStringLiteral(" \\fI") + roff(str(o.value)) + QStringLiteral("\\fR");
        out += roffOption(tag, str(o.help));
    }
    return out;
}

// ---- bash ----

QString shellName(const QString& program) {
    return QStringLiteral("_") + QString(program).replace(QLatin1Char('-'), QLatin1Char('_'));
}

// A word list for compgen -W, which splits it at IFS: the script sets IFS to a newline so
// that file names with blanks stay whole.
QString wordList(const QStringList& words) {
    return QStringLiteral("$'") + words.join(QStringLiteral("\\n")) + QLatin1Char('\'');
}

QStringList optionWords(const QList<Option>& options, bool withHelp, bool withVersion) {
    QStringList words;
    for (const Option& o : shown(options)) words << QStringLiteral("--") + str(o.name);
    if (withHelp) words << QStringLiteral("--help");
    if (withVersion) words << QStringLiteral("--version");
    return words;
}

// The case items are written for a case inside an if; one at the function's top level sits
// four columns further left.
QString outdented(const QString& lines) {
    QString out;
    for (const QString& line : lines.split(QLatin1Char('\n')))
        out += (line.startsWith(QStringLiteral("    ")) ? line.mid(4) : line) + QLatin1Char('\n');
    out.chop(1);
    return out;
}

QString filesReply() {
    return QStringLiteral(
        "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))");
}

}  // namespace

QString version() {
    return QStringLiteral(VERNOLL_VERSION);
}

const Option& archiveOption() {
    static const Option option{
        "archive", "URL",
        "The station archive: a SQLite file, or postgresql://USER[:PASSWORD]@HOST[:PORT]/DB for "
        "a shared server (default: $VERNOLL_ARCHIVE, else archivo.sqlite in the program's data "
        "folder).",
        Complete::Files};
    return option;
}

void addOptions(QCommandLineParser& parser, const QList<Option>& options) {
    for (const Option& o : options) {
        QCommandLineOption option(str(o.name), str(o.help));
        if (o.value) option.setValueName(str(o.value));
        if (o.hidden) option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString commandList(const ProgramUsage& program) {
    int width = 10;
    for (const CommandUsage& c : program.commands)
        width = std::max(width, int(std::strlen(c.name)));
    QString out;
    for (const CommandUsage& c : program.commands)
        out += QStringLiteral("\n  %1%2").arg(str(c.name), -(width + 2)).arg(str(c.summary));
    return out;
}

QString commandHelp(const ProgramUsage& program, const CommandUsage& command) {
    QString usage = QStringLiteral("Usage: ") + program.name +
                    QStringLiteral(" [GLOBAL OPTIONS] ") + str(command.name);
    if (*command.synopsis) usage += QLatin1Char(' ') + str(command.synopsis);
    QList<QPair<QString, QString>> rows;
    for (const Option& o : shown(command.options)) rows.append({label(o), str(o.help)});
    rows.append({QStringLiteral("-h, --help"), QStringLiteral("Show this help.")});
    return wrapped(usage, 0, 4) + QStringLiteral("\n\n") + paragraphs(str(command.description)) +
           QStringLiteral("Options:\n") + table(rows);
}

QString manPage(const ProgramUsage& program) {
    const bool hasCommands = !program.commands.isEmpty();
    QString out = QStringLiteral(".TH %1 1 \"\" \"vernoll %2\" \"User Commands\"\n")
                      .arg(roff(program.name.toUpper()), roff(version()));
    out += QStringLiteral(".SH NAME\n") + roff(program.name) + QStringLiteral(" \\- ") +
           roffLine(program.summary);
    out += QStringLiteral(".SH SYNOPSIS\n.B ") + roff(program.name) + QLatin1Char('\n') +
           roffLine(program.synopsis);
    out += QStringLiteral(".SH DESCRIPTION\n") + roffParagraphs(program.description);
    out += QStringLiteral(".SH OPTIONS\n") + roffOptions(program.options);
    out += roffOption(QStringLiteral("\\fB\\-h\\fR, \\fB\\-\\-help\\fR"),
                      hasCommands ? QStringLiteral("Show the help and end. After a command, show "
                                                   "that command's help.")
                                  : QStringLiteral("Show the help and end."));
    out += roffOption(QStringLiteral("\\fB\\-v\\fR, \\fB\\-\\-version\\fR"),
                      QStringLiteral("Show the version and end."));
    if (hasCommands) {
        out += QStringLiteral(".SH COMMANDS\n");
        for (const CommandUsage& c : program.commands) {
            out += QStringLiteral(".SS ") + roff(str(c.name)) + QStringLiteral("\n\\fB") +
                   roff(program.name) + QStringLiteral("\\fR [GLOBAL OPTIONS] \\fB") +
                   roff(str(c.name)) + QStringLiteral("\\fR ") + roffLine(str(c.synopsis)) +
                   QStringLiteral(".PP\n") + roffParagraphs(str(c.description));
            out += roffOptions(c.options);
        }
    }
    if (!program.exitStatus.isEmpty()) {
        out += QStringLiteral(".SH \"EXIT STATUS\"\n");
        for (const auto& [code, meaning] : program.exitStatus)
            out += roffOption(QStringLiteral(".B %1").arg(code), meaning);
    }
    for (const auto& [title, text] : program.sections)
        out += QStringLiteral(".SH \"%1\"\n").arg(roff(title.toUpper())) + roffParagraphs(text);
    if (!program.seeAlso.isEmpty()) {
        out += QStringLiteral(".SH \"SEE ALSO\"\n");
        for (qsizetype i = 0; i < program.seeAlso.size(); ++i) {
            const QString page = program.seeAlso[i];
            const qsizetype paren = page.indexOf(QLatin1Char('('));
            out += QStringLiteral(".BR ") + roff(page.left(paren)) + QLatin1Char(' ') +
                   roff(page.mid(paren)) +
                   (i + 1 < program.seeAlso.size() ? QStringLiteral(" ,\n") : QStringLiteral("\n"));
        }
    }
    return out;
}

QString bashCompletion(const ProgramUsage& program) {
    const QString fn = shellName(program.name);
    const bool hasCommands = !program.commands.isEmpty();
    const QString item = QStringLiteral("            %1) %2 ;;\n");
    const auto words = [](const QStringList& list) {
        return QStringLiteral("COMPREPLY=($(compgen -W %1 -- \"$cur\"))").arg(wordList(list));
    };

    // Keyed "command|--option": after a command's name the options are the command's own.
    QStringList takesValue;
    QString valueCases;
    bool ports = false;
    const auto addValues = [&](const QString& command, const QList<Option>& options) {
        for (const Option& o : shown(options)) {
            if (!o.value) continue;
            const QString key = QStringLiteral("\"%1|--%2\"").arg(command, str(o.name));
            takesValue << key;
            if (o.complete == Complete::Files) valueCases += item.arg(key, filesReply());
            if (o.complete == Complete::Ports)
                valueCases += item.arg(key, fn + QStringLiteral("_ports"));
            if (o.complete == Complete::Words)
                valueCases += item.arg(key, words(str(o.words).split(QLatin1Char(' '))));
            ports = ports || o.complete == Complete::Ports;
        }
    };
    addValues(QString(), program.options);

    QString optionCases =
        item.arg(QStringLiteral("\"\""), words(optionWords(program.options, true, true)));
    QStringList firstWords;
    QMap<QString, QStringList> secondWords;
    QString argumentCases;
    for (const CommandUsage& c : program.commands) {
        const QString name = str(c.name);
        addValues(name, c.options);
        optionCases += item.arg(QLatin1Char('"') + name + QLatin1Char('"'),
                                words(optionWords(c.options, true, false)));
        if (c.arguments == Complete::Files)
            argumentCases += item.arg(QLatin1Char('"') + name + QLatin1Char('"'), filesReply());
        const QStringList parts = name.split(QLatin1Char(' '));
        if (!firstWords.contains(parts.first())) firstWords << parts.first();
        if (parts.size() == 2) secondWords[parts.first()] << parts.last();
    }
    QString commandCases;
    for (const QString& first : firstWords) {
        commandCases += QStringLiteral("            \"|%1\") command=%1 ;;\n").arg(first);
        if (!secondWords.contains(first)) continue;
        QStringList keys;
        for (const QString& second : secondWords[first])
            keys << QStringLiteral("\"%1|%2\"").arg(first, second);
        commandCases += QStringLiteral("            %1) command=\"$command $word\" ;;\n")
                            .arg(keys.join(QStringLiteral(" | ")));
        argumentCases +=
            item.arg(QLatin1Char('"') + first + QLatin1Char('"'), words(secondWords[first]));
    }
    if (hasCommands)
        argumentCases = item.arg(QStringLiteral("\"\""), words(firstWords)) + argumentCases;

    QString out = QStringLiteral(
                      "# bash completion for %1, made by the program from its own option tables\n"
                      "# (%1 --bash-completion).\n\n")
                      .arg(program.name);
    if (ports)
        out +=
            fn +
            QStringLiteral(
                "_ports()\n{\n"
                "    local device\n"
                "    for device in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyS*; do\n"
                "        [[ -e $device && $device == \"$cur\"* ]] && COMPREPLY+=(\"$device\")\n"
                "    done\n}\n\n");
    out += fn +
           QStringLiteral(
               "()\n{\n"
               "    local IFS=$'\\n' cur=${COMP_WORDS[COMP_CWORD]} prev= command= word= value= i\n"
               "    COMPREPLY=()\n"
               "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
               "    # The command so far, past the options and their values.\n"
               "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
               "        word=${COMP_WORDS[i]}\n"
               "        if [[ -n $value ]]; then value=; continue; fi\n"
               "        case \"$command|$word\" in\n");
    if (!takesValue.isEmpty())
        out += item.arg(takesValue.join(QStringLiteral(" | ")), QStringLiteral("value=1"));
    out += QStringLiteral("            *\"|-\"*) ;;\n") + commandCases +
           QStringLiteral("        esac\n    done\n");
    out += QStringLiteral("    if [[ -n $value ]]; then\n        case \"$command|$prev\" in\n") +
           valueCases + QStringLiteral("        esac\n        return 0\n    fi\n");
    const QString optionReply =
        QStringLiteral("case \"$command\" in\n") + optionCases + QStringLiteral("        esac\n");
    if (hasCommands) {
        out += QStringLiteral("    if [[ $cur == -* ]]; then\n        ") + optionReply +
               QStringLiteral("        return 0\n    fi\n    case \"$command\" in\n") +
               outdented(argumentCases) + QStringLiteral("    esac\n");
    } else {
        out += QStringLiteral("    ") + outdented(optionReply);
    }
    out += QStringLiteral("}\n\ncomplete -F %1 %2\n").arg(fn, program.name);
    return out;
}

std::optional<int> printGenerated(int argc, char** argv, const ProgramUsage& program) {
    if (argc != 2) return std::nullopt;
    QString text;
    if (std::strcmp(argv[1], "--manpage") == 0)
        text = manPage(program);
    else if (std::strcmp(argv[1], "--bash-completion") == 0)
        text = bashCompletion(program);
    else
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) ==
                   std::size_t(bytes.size())
               ? 0
               : 1;
}

}  // namespace vernoll::front
