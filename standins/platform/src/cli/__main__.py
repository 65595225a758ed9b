"""Package commands: python3.12 -m src.cli <group> [<command>] ... (models, local-llm, domain-intel,
marketplace, sub-agent, autonomous-agent, security)."""

import json
import sys

from src import control
from src.cli.args import Spec, UsageError, parse, usage
from src.core import security, state

MODELS = ("ulvo-coder-7b", "ulvo-chat-3b", "ulvo-embed-small")
SKILLS = {"code-review": "Code Review", "test-writer": "Test Writer", "doc-writer": "Doc Writer"}
CONNECTORS = {"github": "GitHub", "slack": "Slack", "jira": "Jira"}
MARKETPLACE_FILE = "marketplace.json"  # {"skills": [ids], "connectors": [ids]}


class Failure(Exception):
    """A command that ran but could not do its work: message on standard error, status 1."""


def _model(name: str) -> str:
    if name not in MODELS:
        raise Failure(f"unknown model: {name}")
    return name


def _catalog(items: dict) -> str:
    return "\n".join(f"{item_id}: {name}" for item_id, name in items.items())


def _install(kind: str, catalog: dict, item_id: str) -> str:
    if item_id not in catalog:
        raise Failure(f"unknown {kind[:-1]}: {item_id}")
    installed = state.read(MARKETPLACE_FILE, {"skills": [], "connectors": []})
    if item_id not in installed[kind]:
        installed[kind].append(item_id)
        state.write(MARKETPLACE_FILE, installed)
    return f"installed {kind[:-1]} {item_id}"


def _uninstall(kind: str, item_id: str) -> str:
    installed = state.read(MARKETPLACE_FILE, {"skills": [], "connectors": []})
    if item_id not in installed[kind]:
        raise Failure(f"{kind[:-1]} not installed: {item_id}")
    installed[kind].remove(item_id)
    state.write(MARKETPLACE_FILE, installed)
    return f"uninstalled {kind[:-1]} {item_id}"


def _installed() -> str:
    installed = state.read(MARKETPLACE_FILE, {"skills": [], "connectors": []})
    return "\n".join(f"{kind}: {', '.join(installed[kind]) or '(none)'}" for kind in ("skills", "connectors"))


def _sub_agent(v: dict) -> str:
    agents = [agent.strip() for agent in v["--agents"].split(",") if agent.strip()]
    results = [{"agent": agent, "status": "done", "summary": f"{agent}: {v['goal']}"} for agent in agents]
    if v["--output"] == "json":
        return json.dumps({"goal": v["goal"], "agents": agents, "results": results}, ensure_ascii=False)
    return "\n".join([f"goal: {v['goal']}"] + [result["summary"] for result in results])


def _security_scan(v: dict) -> str:
    # The scan never patches; --no-patch is accepted because that is how the desktop app asks.
    report = security.scan(state.now())
    security.write_report(report)
    return security.summary(report)


# words -> (argument spec, handler from the parsed values to the printed text)
COMMANDS = {
    ("models", "status"): (Spec(), lambda v: f"model service: ready\nmodels available: {len(MODELS)}"),
    ("models", "list"): (Spec(), lambda v: "\n".join(MODELS)),
    ("models", "install"): (Spec(positionals=("model",)), lambda v: f"installed {_model(v['model'])}"),
    ("models", "chat"): (Spec(positionals=("message",), options=("--model",)),
                         lambda v: f"{_model(v['--model'])}: {v['message']}"),
    ("local-llm", "train"): (Spec(options=("--dataset", "--epochs"), integers=("--epochs",)),
                             lambda v: f"trained on {v['--dataset']} for {v['--epochs']} epochs"),
    ("local-llm", "generate"): (Spec(positionals=("prompt",), options=("--model", "--max-tokens"),
                                     integers=("--max-tokens",)),
                                lambda v: f"{v['--model']}: {v['prompt']} (max tokens {v['--max-tokens']})"),
    ("local-llm", "benchmark"): (Spec(options=("--model",)), lambda v: f"benchmark {v['--model']}: 42.0 tokens/s"),
    ("local-llm", "load-pretrained"): (Spec(options=("--model",)), lambda v: f"loaded pretrained {v['--model']}"),
    ("domain-intel", "run"): (Spec(positionals=("query",), options=("--domain",)),
                              lambda v: f"[{v['--domain']}] {v['query']}"),
    ("domain-intel", "finetune"): (Spec(options=("--dataset", "--output")),
                                   lambda v: f"fine-tuned {v['--dataset']} into {v['--output']}"),
    ("domain-intel", "fact-check"): (Spec(positionals=("statement",), options=("--category",)),
                                     lambda v: f"{v['--category']}: unverified: {v['statement']}"),
    ("domain-intel", "snappo-reward"): (Spec(positionals=("trajectory",)),
                                        lambda v: f"reward: {min(len(v['trajectory'].split()), 10) / 10:.1f}"),
    ("domain-intel", "deploy-stack"): (Spec(options=("--template", "--region")),
                                       lambda v: f"deployed {v['--template']} to {v['--region']}"),
    ("marketplace", "browse-skills"): (Spec(), lambda v: _catalog(SKILLS)),
    ("marketplace", "install-skill"): (Spec(options=("--id",)), lambda v: _install("skills", SKILLS, v["--id"])),
    ("marketplace", "uninstall-skill"): (Spec(options=("--id",)), lambda v: _uninstall("skills", v["--id"])),
    ("marketplace", "browse-connectors"): (Spec(), lambda v: _catalog(CONNECTORS)),
    ("marketplace", "install-connector"): (Spec(options=("--id",)),
                                           lambda v: _install("connectors", CONNECTORS, v["--id"])),
    ("marketplace", "uninstall-connector"): (Spec(options=("--id",)), lambda v: _uninstall("connectors", v["--id"])),
    ("marketplace", "installed"): (Spec(), lambda v: _installed()),
    ("sub-agent",): (Spec(positionals=("goal",), options=("--agents",), optional=("--output",)), _sub_agent),
    ("autonomous-agent",): (Spec(options=("--goal", "--max-iterations"), integers=("--max-iterations",)),
                            lambda v: f"goal: {v['--goal']}\niterations: {max(v['--max-iterations'], 0)}\n"
                                      f"status: completed"),
    ("security", "scan"): (Spec(flags=("--no-patch",)), _security_scan),
}


def main(words: list[str]) -> int:
    key = next((tuple(words[:n]) for n in (2, 1) if tuple(words[:n]) in COMMANDS), None)
    if key is None:
        return usage(f"unknown command: {' '.join(words[:2]) or '(none)'}")
    spec, handler = COMMANDS[key]
    try:
        values = parse(words[len(key):], spec)
    except UsageError as error:
        return usage(f"{' '.join(key)}: {error}")

    def own_output() -> int:
        try:
            control.out(handler(values) + "\n")
        except Failure as failure:
            control.err(f"{failure}\n")
            return 1
        return 0

    return control.script("cli." + ".".join(key), own_output)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
