"""The launcher behind ulvo.sh: "stream <query> --engine <model>" and "patch <response text>".

A patch is a SEARCH/REPLACE block in the response text; the line before it names the file,
relative to the working directory:

    path/to/file.py
    <<<< SEARCH
    old lines
    ====
    new lines
    >>>> REPLACE

An empty SEARCH part creates the file when it is missing and ULVO_AUTO_CREATE is "true".
"""

import os
import sys
from pathlib import Path

# Run by its path: the platform root must be importable for the src package.
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from src import control  # noqa: E402
from src.cli.args import Spec, UsageError, parse, usage  # noqa: E402

SEARCH, DIVIDER, REPLACE = "<<<< SEARCH", "====", ">>>> REPLACE"


def _blocks(text: str) -> list[tuple[str, str | None, str | None]]:
    """(path, search, replacement) per block; search is None for a block without its end."""
    blocks = []
    lines = text.split("\n")
    index = 0
    while index < len(lines):
        if lines[index].strip() != SEARCH:
            index += 1
            continue
        before = [line.strip().strip("`") for line in lines[:index] if line.strip()]
        path = before[-1] if before else ""
        parts, current = [[]], index + 1
        while current < len(lines) and lines[current].strip() != REPLACE:
            if lines[current].strip() == DIVIDER and len(parts) == 1:
                parts.append([])
            else:
                parts[-1].append(lines[current] + "\n")
            current += 1
        if current == len(lines) or len(parts) != 2:
            blocks.append((path, None, None))
        else:
            blocks.append((path, "".join(parts[0]), "".join(parts[1])))
        index = current + 1
    return blocks


def _apply(path_text: str, search: str | None, replacement: str | None) -> str:
    """Applies one block and returns its report line, beginning with "failed:" when it did nothing."""
    if not path_text:
        return "failed: (no file named before the block)"
    if search is None:
        return f"failed: {path_text}: block without {DIVIDER} and {REPLACE}"
    path = Path(path_text)
    if path.is_absolute() or ".." in path.parts:
        return f"failed: {path_text}: path outside the working directory"
    if not path.exists():
        if search or os.environ.get("ULVO_AUTO_CREATE") != "true":
            return f"failed: {path_text}: file not found"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(replacement, encoding="utf-8")
        return f"created: {path_text}"
    if not search:
        return f"failed: {path_text}: file exists and the search text is empty"
    content = path.read_text(encoding="utf-8")
    if search not in content:
        return f"failed: {path_text}: search text not found"
    path.write_text(content.replace(search, replacement, 1), encoding="utf-8")
    return f"patched: {path_text}"


def _stream(values: dict) -> None:
    control.out(f"{values['--engine']}: {values['query']}\n")


def _patch(values: dict) -> int:
    blocks = _blocks(values["text"])
    if not blocks:
        control.err("no patch blocks found\n")
        return 1
    report = [_apply(*block) for block in blocks]
    control.out("".join(line + "\n" for line in report))
    return 1 if any(line.startswith("failed:") for line in report) else 0


SUBCOMMANDS = {
    "stream": (Spec(positionals=("query",), options=("--engine",)), _stream),
    "patch": (Spec(positionals=("text",)), _patch),
}


def main(words: list[str]) -> int:
    if not words or words[0] not in SUBCOMMANDS:
        return usage("expected stream <query> --engine <model> or patch <response text>")
    spec, handler = SUBCOMMANDS[words[0]]
    try:
        values = parse(words[1:], spec)
    except UsageError as error:
        return usage(f"{words[0]}: {error}")
    return control.script(f"launcher.{words[0]}", lambda: handler(values))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
