"""Argument reading shared by the stand-in's command lines.

Known options take the next word and every other word is positional, so a user text that
begins with "-" passes unchanged (argparse would take it for an unknown option).
"""

import sys
from dataclasses import dataclass

from src import control


class UsageError(Exception):
    """A command line that does not fit its command."""


@dataclass(frozen=True)
class Spec:
    positionals: tuple[str, ...] = ()
    options: tuple[str, ...] = ()  # required, each takes one word
    optional: tuple[str, ...] = ()  # may be left out (value None)
    flags: tuple[str, ...] = ()  # no value; True when given
    integers: tuple[str, ...] = ()  # options whose value must be a decimal integer


def parse(words: list[str], spec: Spec) -> dict:
    """Maps positional names and option names ("--engine") to their values."""
    values: dict = {name: None for name in spec.optional}
    values.update({flag: False for flag in spec.flags})
    rest = []
    words_iter = iter(words)
    for word in words_iter:
        if word in spec.options or word in spec.optional:
            value = next(words_iter, None)
            if value is None:
                raise UsageError(f"{word} needs a value")
            values[word] = value
        elif word in spec.flags:
            values[word] = True
        else:
            rest.append(word)
    for option in spec.options:
        if option not in values:
            raise UsageError(f"missing {option}")
    if len(rest) != len(spec.positionals):
        wanted = " ".join(f"<{name}>" for name in spec.positionals) or "no positional arguments"
        raise UsageError(f"expected {wanted}, got {len(rest)} positional argument(s)")
    values.update(zip(spec.positionals, rest))
    for option in spec.integers:
        try:
            values[option] = int(values[option])
        except ValueError:
            raise UsageError(f"{option} needs an integer, got {values[option]!r}") from None
    return values


def usage(message: str) -> int:
    """Reports a usage error on standard error; the caller exits with the returned status 2."""
    control.err(f"{sys.argv[0]}: error: {message}\n")
    return 2
