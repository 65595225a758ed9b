// The view's way to the desktop: its native commands, the folder picker and the default browser,
// all through the shell's script interface (in web mode each of them fails with a text).
import { command } from '../shell/commands.js';
import { open as openDialog } from '../shell/dialog.js';
import { openExternal } from '../shell/shell_open.js';
import { FOLDER_PICKER_TITLE } from './ecosystem_texts.js';

// Loaded on first use, like the frame's bridge loads it, so the command module stays its own chunk.
async function invoke(name, args) {
  const commands = await import('../shell/invoke.js');
  return commands.invoke(name, args);
}

export const native = {
  getProjects: () => invoke(command.get_projects),
  getSkills: () => invoke(command.get_skills),
  getConnectors: () => invoke(command.get_connectors),
  getAvailableApps: () => invoke(command.get_available_apps),
  getInstalledApps: () => invoke(command.get_installed_apps),
  discoverAgents: () => invoke(command.discover_agents),
  getOAuthServices: () => invoke(command.get_oauth_services),
  // No limit: the command's own default applies.
  getImageHistory: () => invoke(command.get_image_history),
  addProject: (name, path, description) => invoke(command.add_project, { name, path, description }),
  installAgent: (agentId) => invoke(command.install_agent, { agentId }),
  enableAgent: (agentId) => invoke(command.enable_agent, { agentId }),
  // The secret travels only as this argument; the native side hands it to the platform on stdin.
  setupOAuth: (service, clientId, clientSecret) =>
    invoke(command.setup_oauth, { service, clientId, clientSecret }),
  deleteImage: (imageId) => invoke(command.delete_image, { imageId }),
  addSkill: (name, capability) => invoke(command.add_skill, { name, capability }),
  addConnector: (name, serviceType) => invoke(command.add_connector, { name, serviceType }),
  // Resolves with the chosen folder's path, or null when the user cancels.
  pickFolder: () => openDialog({ directory: true, multiple: false, title: FOLDER_PICKER_TITLE }),
  openInBrowser: (url) => openExternal(url),
};
