# Writes one manual page, section 3, for each function of the public header,
# made from the contract comment above its prototype and the text under the
# heading of its family ("/* ===== Family =====").  Nothing of a page is
# written by hand, so a page cannot say otherwise than the header.
#
#   awk -v folder=FOLDER -v version=VERSION -f function-pages.awk ini.h
#
# The comment conventions are those docs/check-docs.sh holds the header to:
# a function's contract is the comment that ends on the line just above its
# declaration, and declarations start in the first column.

# The text of one comment line: without the comment's opening and closing
# marks and the indentation.
function comment_text(line) {
    sub(/^\/\*+/, "", line)
    sub(/\*\/[[:space:]]*$/, "", line)
    sub(/^[[:space:]]+/, "", line)
    sub(/[[:space:]]+$/, "", line)
    return line
}

# A line of text as roff reads it literally: backslashes doubled as \e, a
# minus sign before a number marked as one, and a line that would start with
# a control character shielded.
function roff(line,    out, i, c, before) {
    out = ""
    for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        before = i > 1 ? substr(line, i - 1, 1) : " "
        if (c == "\\")
            out = out "\\e"
        else if (c == "-" && before ~ /[ (]/ && substr(line, i + 1, 1) ~ /[0-9]/)
            out = out "\\-"
        else
            out = out c
    }
    if (out ~ /^[.']/)
        out = "\\&" out
    return out
}

/^\/\*/ {
    inComment = 1
    text = ""
    heading = ""
    if ($0 ~ /^\/\* =====/) {
        heading = $0
        sub(/^\/\* =+ */, "", heading)
        sub(/ *=+.*$/, "", heading)
        familyCount++
        familyName[familyCount] = heading
        familyText[familyCount] = ""
    } else if (comment_text($0) != "") {
        text = comment_text($0)
    }
    if ($0 ~ /\*\/[[:space:]]*$/) {
        inComment = 0
        commentEnd = NR
    }
    next
}

inComment {
    line = comment_text($0)
    if (heading != "")
        familyText[familyCount] = familyText[familyCount] (familyText[familyCount] == "" ? "" : "\n") line
    else
        text = text (text == "" ? "" : "\n") line
    if ($0 ~ /\*\/[[:space:]]*$/) {
        inComment = 0
        commentEnd = NR
    }
    next
}

# A declaration, up to its semicolon, with the contract just above it.
/^[A-Za-z].*[^A-Za-z0-9_](Ini|LineFile)_[A-Za-z0-9]+\(/ && !/^typedef/ {
    name = $0
    sub(/\(.*/, "", name)
    sub(/.*[^A-Za-z0-9_]/, "", name)
    count++
    functionName[count] = name
    functionContract[count] = commentEnd == NR - 1 && heading == "" ? text : ""
    functionFamily[count] = familyCount
    prototype = $0
    while (prototype !~ /;/ && (getline more) > 0)
        prototype = prototype " " more
    gsub(/[[:space:]]+/, " ", prototype)
    functionPrototype[count] = prototype
}

END {
    for (f = 1; f <= count; f++)
        write_page(f)
}

function write_page(f,    page, name, family, n, lines, i, prototype, others, o) {
    name = functionName[f]
    family = functionFamily[f]
    page = folder "/" name ".3"
    prototype = roff(functionPrototype[f])
    sub("[^A-Za-z0-9_]" name "\\(", " \\fB" name "\\fR(", prototype)

    print ".\\\" Made from the contract above " name " in <setwick/ini.h>." >page
    print ".TH " name " 3 \"\" \"setwick-ini " version "\" \"Setwick INI library\"" >page
    print ".nh" >page
    print ".ad l" >page
    print ".SH NAME" >page
    print name " \\- " roff(tolower(substr(familyName[family], 1, 1)) substr(familyName[family], 2)) >page
    print ".SH SYNOPSIS" >page
    print ".nf" >page
    print "\\fB#include <setwick/ini.h>\\fR" >page
    print "" >page
    print prototype >page
    print ".fi" >page
    print ".SH DESCRIPTION" >page
    n = split(functionContract[f], lines, "\n")
    for (i = 1; i <= n; i++)
        print roff(lines[i]) >page
    if (familyText[family] != "") {
        print ".PP" >page
        print "Every function of the family (" roff(tolower(substr(familyName[family], 1, 1)) substr(familyName[family], 2)) "):" >page
        n = split(familyText[family], lines, "\n")
        for (i = 1; i <= n; i++)
            print roff(lines[i]) >page
    }
    print ".PP" >page
    print "The conventions every function shares (results, names, borrowed texts," >page
    print "threads) and the error codes are in" >page
    print ".BR setwick-ini (3)." >page
    print ".SH SEE ALSO" >page
    others = 0
    for (o = 1; o <= count; o++)
        if (functionFamily[o] == family && o != f)
            others++
    print ".BR setwick-ini (3)" (others ? "," : "") >page
    for (o = 1; o <= count; o++) {
        if (functionFamily[o] != family || o == f)
            continue
        print ".BR " functionName[o] " (3)" (--others ? "," : "") >page
    }
    close(page)
}
