// Hand-over point of the workflow view shown in the answer bubble of a workspace send: the steps,
// the final result, the checkpoint callbacks and the agent pool state. The workspace part fills it.
import React from 'react';

export default function WorkflowStepsView({ steps, language, finalResult, onApprove, onReject, onSelectPath, poolState }) {
  return (
    <div
      className="workflow-steps"
      data-testid="workflow-steps"
      data-language={language}
      data-pool={poolState ? poolState.totalAgents ?? 0 : ''}
      data-callbacks={[onApprove, onReject, onSelectPath].every((f) => typeof f === 'function') ? 'ready' : ''}
    >
      {steps.map((step) => (
        <div className="workflow-step" key={step.step}>
          {step.step}. {step.name} · {step.status}
        </div>
      ))}
      {finalResult ? <div className="workflow-final">{finalResult}</div> : null}
    </div>
  );
}
