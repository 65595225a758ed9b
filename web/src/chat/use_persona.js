// The model persona of the chat view: chosen in the selector, taken from the settings at start and
// when the settings window saves, and kept in the settings record when chosen inside the shell.
import { useCallback, useMemo, useRef, useState } from 'react';
import { DEFAULT_PERSONA, labelOf } from './personas.js';
import { bridgeAvailable, invokeCommand } from '../shell/bridge.js';
import { command } from '../shell/commands.js';

export function usePersona() {
  const [persona, setPersonaState] = useState(DEFAULT_PERSONA);
  const personaRef = useRef(persona);

  const setPersona = useCallback((id) => {
    personaRef.current = id;
    setPersonaState(id);
  }, []);

  const selectPersona = useCallback(
    async (id) => {
      setPersona(id);
      if (!bridgeAvailable) return;
      try {
        const config = await invokeCommand(command.load_config);
        await invokeCommand(command.save_config, { config: { ...config, modelType: id } });
      } catch (err) {
        console.error('Model change error:', err);
      }
    },
    [setPersona],
  );

  // modelType of a settings record; an empty one keeps the persona.
  const applySettings = useCallback(
    (settings) => {
      if (settings?.modelType) setPersona(settings.modelType);
    },
    [setPersona],
  );

  const read = useCallback(() => personaRef.current, []);

  return useMemo(
    () => ({ persona, label: labelOf(persona), selectPersona, applySettings, read }),
    [persona, selectPersona, applySettings, read],
  );
}
