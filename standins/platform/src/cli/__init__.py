"""Command lines: the entry script main.py and the package commands (python -m src.cli)."""
