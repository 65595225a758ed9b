// The views and panels that the first screen (the chat view, or the sign-in gate) does not show.
import { lazyView } from '../common/lazy_view.js';
import { WorkflowStepsView } from '../chat/lazy_workflow_steps.js';

export const AuthGate = lazyView(() => import('../settings/AuthGate.jsx'));
export const SettingsWindow = lazyView(() => import('../settings/SettingsWindow.jsx'));
export const WorkspaceView = lazyView(() => import('./WorkspaceView.jsx'));
export const EcosystemView = lazyView(() => import('../ecosystem/EcosystemView.jsx'));
export const FilePickerView = lazyView(() => import('../tools/FilePickerView.jsx'));
export const SecurityHub = lazyView(() => import('../tools/SecurityHub.jsx'));
export const AmazonQAssistant = lazyView(() => import('../tools/AmazonQAssistant.jsx'));
export const VoiceVisualizer = lazyView(() => import('../voice/VoiceVisualizer.jsx'));

const ALL = [
  AuthGate,
  SettingsWindow,
  WorkspaceView,
  EcosystemView,
  FilePickerView,
  SecurityHub,
  AmazonQAssistant,
  VoiceVisualizer,
  WorkflowStepsView,
];

export function preloadAllViews() {
  return Promise.all(ALL.map((view) => view.preload()));
}
