#!/usr/bin/env python3
"""Checks a committed translation catalogue against the sources.

lupdate is run over the sources into a copy of the catalogue (never the catalogue itself). The copy
must hold the same texts as the committed one: none new (a text the catalogue lacks), none gone (a
text no source has any more). Every text of the committed catalogue must be translated, every plural
form filled, and every placeholder of the source kept in the translation.
"""
import argparse
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def messages(path):
    """(context, source, comment) -> message element, for every message of the catalogue."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            key = (name, message.findtext("source"), message.findtext("comment") or "")
            found[key] = message
    return found


def problems_of(key, message):
    context, source, _ = key
    where = f"{context}: {source!r}"
    translation = message.find("translation")
    if translation is None:
        return [f"{where} has no translation"]
    if translation.get("type") in ("unfinished", "vanished", "obsolete"):
        return [f"{where} is {translation.get('type')}"]
    texts = [form.text or "" for form in translation.iter("numerusform")] if message.get("numerus") == "yes" else [translation.text or ""]
    found = []
    if not texts or any(not text.strip() for text in texts):
        found.append(f"{where} has an empty translation")
    wanted = set(re.findall(r"%(?:n|\d+)", source))
    for text in texts:
        if set(re.findall(r"%(?:n|\d+)", text)) != wanted:
            found.append(f"{where}: the translation {text!r} does not keep the placeholders {sorted(wanted)}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--sources", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--catalogue", required=True)
    parser.add_argument("options", nargs="*")
    args = parser.parse_args()

    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    copy = work / Path(args.catalogue).name
    shutil.copyfile(args.catalogue, copy)
    run = subprocess.run([args.lupdate, *args.options, f"@{args.sources}", "-ts", str(copy)],
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        print(run.stdout, run.stderr, sep="\n")
        print(f"lupdate failed with {run.returncode}")
        return 1

    committed = messages(args.catalogue)
    updated = messages(copy)
    failures = []
    for key in sorted(updated.keys() - committed.keys()):
        failures.append(f"{key[0]}: {key[1]!r} is in the sources but not in {args.catalogue}")
    for key in sorted(committed.keys() - updated.keys()):
        failures.append(f"{key[0]}: {key[1]!r} is in {args.catalogue} but in no source")
    for key, message in sorted(committed.items()):
        failures.extend(problems_of(key, message))
    for failure in failures:
        print(failure)
    print(f"{len(committed)} texts in {Path(args.catalogue).name}; {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
