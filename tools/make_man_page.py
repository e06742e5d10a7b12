#!/usr/bin/env python3
"""Writes the game's man page from its own --help and --version, so the two never disagree.

The help text's first line is "NAME - summary"; a "Usage:" block gives the synopsis; a "Flags:"
block has one flag per line starting with two spaces and "--", its description beside it and on
the more deeply indented lines below; the paragraphs after it become the NOTES.
Usage: tools/make_man_page.py BINARY OUTPUT[.gz] [--date YYYY-MM-DD]
"""
import argparse
import gzip
import re
import subprocess
import sys


def roff(text):
    """Escapes text for a roff line: backslashes, dashes and a leading dot or quote."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def parse(help_text):
    lines = help_text.rstrip("\n").split("\n")
    name, _, summary = lines[0].partition(" - ")
    sections, current = {"": []}, ""
    for line in lines[1:]:
        if re.fullmatch(r"[A-Z][A-Za-z ]*:", line):
            current = line[:-1]
            sections[current] = []
        else:
            sections[current].append(line)
    return name.strip(), summary.strip(), sections


def flag_items(lines):
    """[(flag and its arguments, description)] from the Flags block."""
    items = []
    for line in lines:
        if re.match(r"  --?\w", line):
            m = re.match(r"  (\S.*?)(?: {2,}(.*))?$", line)
            items.append([m.group(1), m.group(2) or ""])
        elif line.startswith("   ") and items:
            items[-1][1] += " " + line.strip()
        elif items:
            break  # the list ends at its first blank or unindented line
    return items


def paragraphs(lines):
    out, block = [], []
    for line in lines + [""]:
        if line.strip():
            block.append(line.strip())
        elif block:
            out.append(" ".join(block))
            block = []
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("output")
    parser.add_argument("--date", default="")
    args = parser.parse_args()
    help_text = subprocess.run([args.binary, "--help"], check=True, capture_output=True, text=True).stdout
    version = subprocess.run([args.binary, "--version"], check=True, capture_output=True, text=True).stdout.split()
    name, summary, sections = parse(help_text)
    if "Flags" not in sections or "Usage" not in sections:
        sys.exit("make_man_page: the help text has no Usage: or Flags: block")

    out = [f'.TH {name.upper()} 6 "{args.date}" "{name} {version[-1]}" "Games"', ".SH NAME",
           f"{roff(name)} \\- {roff(summary)}", ".SH SYNOPSIS"]
    usages = []
    for line in sections["Usage"]:
        if re.match(r"  \S", line):
            command, _, what = line.strip().partition("  ")
            usages.append([command.strip(), what.strip()])
        elif line.strip() and usages:
            usages[-1][1] += " " + line.strip()
    for command, what in usages:
        out += [".TP", f"\\fB{roff(command)}\\fR", roff(what)]
    out.append(".SH OPTIONS")
    for flag, description in flag_items(sections["Flags"]):
        words = flag.split(" ", 1)
        shown = f"\\fB{roff(words[0])}\\fR" + (f" \\fI{roff(words[1])}\\fR" if len(words) > 1 else "")
        out += [".TP", shown, roff(description)]
    # The paragraphs after the flags: the unindented lines of the block.
    found = paragraphs([line if not line.startswith(" ") else "" for line in sections["Flags"]])
    if found:
        out.append(".SH NOTES")
        for i, para in enumerate(found):
            if i:
                out.append(".PP")
            out.append(roff(para))
    text = ("\n".join(out) + "\n").encode("utf-8")
    if args.output.endswith(".gz"):
        # No name and no time in the header: the same help gives the same bytes.
        with open(args.output, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as f:
            f.write(text)
    else:
        with open(args.output, "wb") as f:
            f.write(text)


if __name__ == "__main__":
    main()
