"""Automatic patches for the security scanner's findings: auto_patch.py --types secrets,vulns

Prints one JSON object whose "patched" list has one element per applied patch.
"""

import json
import sys
from pathlib import Path

# Run by its path: the platform root must be importable for the src package.
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from src import control  # noqa: E402
from src.cli.args import Spec, UsageError, parse, usage  # noqa: E402
from src.core import security  # noqa: E402

PATCHERS = {"secrets": security.patch_secrets, "vulns": security.patch_vulnerabilities}


def main(words: list[str]) -> int:
    try:
        values = parse(words, Spec(options=("--types",)))
    except UsageError as error:
        return usage(str(error))
    types = [kind for kind in values["--types"].split(",") if kind]
    unknown = [kind for kind in types if kind not in PATCHERS]
    if unknown:
        return usage(f"unknown patch type: {unknown[0]} (known: {', '.join(PATCHERS)})")

    def own_output() -> None:
        patched = [entry for kind in types for entry in PATCHERS[kind]()]
        control.out(json.dumps({"patched": patched, "types": types}, ensure_ascii=False) + "\n")

    return control.script("auto_patch", own_output)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
