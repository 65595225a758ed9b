"""Agents and OAuth connectors of the ecosystem, kept in JSON files of the data directory."""

from src import control
from src.core import state

AGENTS_FILE = "agents.json"  # {agent id: status}; agents not in it keep their catalog status
OAUTH_FILE = "oauth_credentials.json"  # the desktop app lists this file's entries as OAuth services

CATALOG = (
    {"id": "agent_architect", "name": "Architect Agent", "category": "Design", "status": "available",
     "description": "System design and module boundaries", "path": ".claude/agents/architect.md"},
    {"id": "agent_reviewer", "name": "Reviewer Agent", "category": "Quality", "status": "available",
     "description": "Code review and style checks", "path": ".claude/agents/reviewer.md"},
    {"id": "agent_docs", "name": "Docs Agent", "category": "Documentation", "status": "available",
     "description": "Reference and guide writing", "path": None},
)

SCOPES = {
    "github": ["repo", "read:user"],
    "google": ["openid", "email"],
    "slack": ["chat:write", "channels:read"],
}


class Ecosystem:
    def discover_agents(self) -> list[dict]:
        return control.call("ecosystem.discover_agents", [], self._agents)

    def enable_agent(self, agent_id: str) -> dict:
        return control.call("ecosystem.enable_agent", [agent_id], lambda: self._set_status(agent_id, "enabled"))

    def install_agent(self, agent_id: str) -> dict:
        return control.call("ecosystem.install_agent", [agent_id], lambda: self._set_status(agent_id, "installed"))

    def setup_oauth_connector(self, service: str, client_id: str, client_secret: str) -> dict:
        return control.call("ecosystem.setup_oauth_connector", [service, client_id, client_secret],
                            lambda: self._setup_oauth(service, client_id, client_secret))

    def _agents(self) -> list[dict]:
        statuses = state.read(AGENTS_FILE, {})
        return [{**agent, "status": statuses.get(agent["id"], agent["status"])} for agent in CATALOG]

    def _set_status(self, agent_id: str, status: str) -> dict:
        if agent_id not in {agent["id"] for agent in CATALOG}:
            raise LookupError(f"unknown agent: {agent_id}")
        statuses = state.read(AGENTS_FILE, {})
        statuses[agent_id] = status
        state.write(AGENTS_FILE, statuses)
        return {"id": agent_id, "status": status}

    def _setup_oauth(self, service: str, client_id: str, client_secret: str) -> dict:
        if not service or not client_id:
            raise ValueError("service and client id are required")
        credentials = state.read(OAUTH_FILE, {})
        credentials[service] = {
            "client_id": client_id,
            "client_secret": client_secret,
            "created_at": state.now(),
            "scopes": SCOPES.get(service.lower(), []),
        }
        state.write(OAUTH_FILE, credentials)
        return {"id": f"oauth_{service}", "service": service, "status": "connected"}


ulvo_ecosystem = Ecosystem()
