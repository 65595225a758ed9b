// The lists the view shows, loaded from the native stores and the backend's agent detection.
import { useCallback, useEffect, useState } from 'react';
import { useLiveRef } from '../common/use_live_ref.js';
import { detectAgentsForEcosystem } from '../backend/client.js';
import { native } from './native.js';

// A list load never fails: a failure is logged and gives an empty list.
async function loadList(name, call) {
  try {
    const answer = await call();
    return Array.isArray(answer) ? answer : [];
  } catch (err) {
    console.error(`[Ecosystem] ${name} failed:`, err);
    return [];
  }
}

export function useEcosystemData({ api = native, detect = detectAgentsForEcosystem } = {}) {
  const [projects, setProjects] = useState([]);
  const [skills, setSkills] = useState([]);
  const [connectors, setConnectors] = useState([]);
  const [catalog, setCatalog] = useState([]);
  const [installedApps, setInstalledApps] = useState([]);
  const [agents, setAgents] = useState([]);
  const [oauthServices, setOAuthServices] = useState([]);
  const [images, setImages] = useState([]);
  const [detected, setDetected] = useState({});
  const mountedRef = useLiveRef();

  // A reload started while another runs is not prevented: each list takes the last answer it gets.
  const reload = useCallback(async () => {
    const keep = (set) => (value) => {
      if (mountedRef.current) set(value);
    };
    try {
      // The four store reads one after the other.
      keep(setProjects)(await loadList('get_projects', api.getProjects));
      keep(setSkills)(await loadList('get_skills', api.getSkills));
      keep(setConnectors)(await loadList('get_connectors', api.getConnectors));
      keep(setCatalog)(await loadList('get_available_apps', api.getAvailableApps));
      // These four together, without waiting.
      loadList('get_installed_apps', api.getInstalledApps).then(keep(setInstalledApps));
      loadList('discover_agents', api.discoverAgents).then(keep(setAgents));
      loadList('get_oauth_services', api.getOAuthServices).then(keep(setOAuthServices));
      loadList('get_image_history', api.getImageHistory).then(keep(setImages));
      try {
        const map = await detect();
        // null: a failed answer, which keeps the map we have.
        if (map) keep(setDetected)(map);
      } catch (err) {
        console.error('[Ecosystem] detect_agents failed:', err);
      }
    } catch (err) {
      console.error('[Ecosystem] 기본 데이터 로드 실패:', err);
    }
  }, [api, detect, mountedRef]);

  useEffect(() => {
    reload();
  }, [reload]);

  return {
    projects,
    skills,
    connectors,
    catalog,
    installedApps,
    agents,
    oauthServices,
    images,
    setImages,
    detected,
    reload,
  };
}
