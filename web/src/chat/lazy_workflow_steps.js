// The workflow view of a workspace send comes in a chunk of its own, loaded when a conversation
// first shows one. The frame preloads it with the other views (app/lazy_views.js).
import { lazyView } from '../common/lazy_view.js';

export const WorkflowStepsView = lazyView(() => import('../workspace/WorkflowStepsView.jsx'));
